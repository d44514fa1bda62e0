// kav-textc: compiles the readable text source into the language file "lang/res_lang0.txt",
// refusing texts that are missing, empty or whose placeholders differ from what their callers pass.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/LangSource.h"

// Loads both inputs, parses them into maps keyed by int, checks the texts against the formats,
// then builds and writes the language file. Wrong usage exits with 2, any later failure with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kav-textc <texts source> <placeholder table> <language file>\n");
        return 2;
    }
    std::string source, table, error;
    if (!kavtools::readWholeFile(argv[1], &source) || !kavtools::readWholeFile(argv[2], &table)) {
        std::fprintf(stderr, "kav-textc: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::map<int, std::string> texts;
    std::map<int, std::vector<std::string>> formats;
    if (!kavtools::parseLangSource(source, &texts, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!kavtools::parseFormatTable(table, &formats, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::vector<std::string> problems = kavtools::checkTexts(texts, formats);
    // Every problem is printed before the exit below, so one run reports them all.
    for (const auto& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
    if (!problems.empty()) return 1;
    std::string file;
    // The order matters: a failed build short-circuits the write, leaving the output path
    // untouched, and whichever call fails supplies the message in error.
    if (!kavtools::buildLanguageFile(texts, &file, &error) || !kavtools::writeFileAtomically(argv[3], file, &error)) {
        std::fprintf(stderr, "kav-textc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
