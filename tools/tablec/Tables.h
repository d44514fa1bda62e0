// The four configuration tables: their columns in file order and how a CSV row becomes a record.
#pragma once
#include <string>
#include <vector>

#include "common/Csv.h"

namespace kavtools {

enum class ColumnType { Int, String };

struct Column {
    const char* name;
    ColumnType type;
};

struct TableSchema {
    const char* kind;            // "pack", "skill", "weapon" or "dialogue"
    std::vector<Column> columns; // file order
    const char* formatColumn;    // column holding a printf format, or nullptr
    int formatIntegers;          // integer conversions that format must carry
};

// The schema of a kind, or nullptr.
const TableSchema* findSchema(const std::string& kind);

// Checks the CSV against the schema (header, numbers, unique ids, formats) and encodes the data
// file: a 16-bit record count, then the fields of each record. Problems go to `problems`.
bool encodeTable(const TableSchema& schema, const CsvTable& csv, std::string* file, std::vector<std::string>* problems);

} // namespace kavtools
