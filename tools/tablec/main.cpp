// kav-tablec: compiles one CSV table of content/tables into its data file (packData.data,
// SkillData.data, weaponData.data or dialogueData.data).
#include <cstdio>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Csv.h"
#include "tablec/Tables.h"

// Runs the compile as a chain of steps: find the schema, read the CSV, parse it, encode it, write
// the result. Each step stops the program on failure, so the output path is touched only once
// encoding has succeeded. Exit code 2 means bad arguments, 1 means a failure in reading, content
// or writing.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kav-tablec pack|skill|weapon|dialogue <table.csv> <data file>\n");
        return 2;
    }
    const kavtools::TableSchema* schema = kavtools::findSchema(argv[1]);
    if (!schema) {
        std::fprintf(stderr, "kav-tablec: unknown table kind %s\n", argv[1]);
        return 2;
    }
    std::string text, error, file;
    if (!kavtools::readWholeFile(argv[2], &text)) {
        std::fprintf(stderr, "kav-tablec: cannot read %s\n", argv[2]);
        return 1;
    }
    kavtools::CsvTable csv;
    if (!kavtools::parseCsv(text, &csv, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::vector<std::string> problems;
    if (!kavtools::encodeTable(*schema, csv, &file, &problems)) {
        // Prints the whole list, so one run can show faults from several rows.
        for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", argv[2], p.c_str());
        return 1;
    }
    if (!kavtools::writeFileAtomically(argv[3], file, &error)) {
        std::fprintf(stderr, "kav-tablec: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
