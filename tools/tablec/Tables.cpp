// Table schemas and encoding.
#include "tablec/Tables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "common/DataWriter.h"
#include "common/Formats.h"

namespace kavtools {
namespace {

// Turns parsed CSV rows into the bytes of a data file, driven by a static list of schemas instead
// of code for each table. A caller first gets a schema from findSchema, then hands it to
// encodeTable, which uses toInt for the integer columns. Column order in a schema fixes both the
// header the CSV must have and the order of fields in the output, so reordering one changes the
// file layout. Output reaches the caller only when no problem was found.
const std::vector<TableSchema>& schemas() {
    static const std::vector<TableSchema> all = {
        {"pack",
         {{"id", ColumnType::Int},
          {"name", ColumnType::String},
          {"description", ColumnType::String},
          {"usable", ColumnType::Int},
          {"icon", ColumnType::String},
          {"number", ColumnType::Int}},
         nullptr,
         0},
        {"skill",
         {{"id", ColumnType::Int},
          {"name", ColumnType::String},
          {"effect", ColumnType::String},
          {"base", ColumnType::Int},
          {"perLevel", ColumnType::Int},
          {"icon", ColumnType::String}},
         "effect",
         1},
        {"weapon",
         {{"id", ColumnType::Int},
          {"name", ColumnType::String},
          {"effect", ColumnType::String},
          {"base", ColumnType::Int},
          {"icon", ColumnType::String}},
         "effect",
         2},
        {"dialogue",
         {{"id", ColumnType::Int},
          {"speaker", ColumnType::String},
          {"text", ColumnType::String},
          {"portrait", ColumnType::String},
          {"side", ColumnType::Int}},
         nullptr,
         0},
    };
    return all;
}

bool toInt(const std::string& s, int32_t* v) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would
    // reject good input.
    errno = 0;
    char* end = nullptr;
    long long x = std::strtoll(s.c_str(), &end, 10);
    // Trailing characters fail, so "12x" is refused, while strtoll itself skips leading blanks.
    // The wider type lets 2147483648 be caught here before the cast.
    if (errno != 0 || *end != '\0' || x < INT32_MIN || x > INT32_MAX) return false;
    *v = static_cast<int32_t>(x);
    return true;
}

} // namespace

// The match is exact and case-sensitive. The pointer refers to the static list, so callers may
// keep it and must not free it.
const TableSchema* findSchema(const std::string& kind) {
    for (const auto& s : schemas())
        if (kind == s.kind) return &s;
    return nullptr;
}

bool encodeTable(const TableSchema& schema, const CsvTable& csv, std::string* file,
                 std::vector<std::string>* problems) {
    problems->clear();
    if (csv.header.size() != schema.columns.size()) {
        problems->push_back("expected " + std::to_string(schema.columns.size()) + " columns");
        return false;
    }
    for (size_t c = 0; c < schema.columns.size(); ++c) {
        if (csv.header[c] != schema.columns[c].name)
            problems->push_back(std::string("column ") + std::to_string(c + 1) + " must be " + schema.columns[c].name);
    }
    // Rows are matched to columns by position, so none are read under a wrong header.
    if (!problems->empty()) return false;
    // The count is written as a signed 16-bit value, whose maximum is 32767.
    if (csv.rows.size() > 32767) {
        problems->push_back("more than 32767 records");
        return false;
    }
    DataWriter out;
    out.putShort(static_cast<int16_t>(csv.rows.size()));
    std::set<int32_t> ids;
    for (size_t r = 0; r < csv.rows.size(); ++r) {
        const auto& row = csv.rows[r];
        std::string where = "line " + std::to_string(csv.lines[r]) + ": ";
        if (row.size() != schema.columns.size()) {
            problems->push_back(where + "wrong number of fields");
            continue;
        }
        for (size_t c = 0; c < row.size(); ++c) {
            const Column& col = schema.columns[c];
            if (col.type == ColumnType::Int) {
                int32_t v = 0;
                if (!toInt(row[c], &v)) {
                    problems->push_back(where + col.name + " is not a number");
                    // Skipping putInt leaves the record short, which is harmless because the
                    // recorded problem makes the function discard all bytes.
                    continue;
                }
                // Ids are compared after parsing, so "7" and "07" count as duplicates.
                if (c == 0 && !ids.insert(v).second) problems->push_back(where + "id " + row[c] + " appears twice");
                out.putInt(v);
            } else {
                // The null test must come first, as comparing a string with a null pointer is
                // undefined.
                if (schema.formatColumn && std::string(col.name) == schema.formatColumn) {
                    std::vector<std::string> conv = printfConversions(row[c]);
                    // For "weapon" this gives two "%d" entries, and the conversions found must
                    // equal them in number and order.
                    std::vector<std::string> want(static_cast<size_t>(schema.formatIntegers), "%d");
                    if (conv != want)
                        problems->push_back(where + col.name + " must carry " + describeConversions(want) + ", not " +
                                            describeConversions(conv));
                }
                if (!out.putString(row[c])) problems->push_back(where + col.name + " is too long");
            }
        }
    }
    if (!problems->empty()) return false;
    *file = out.bytes();
    return true;
}

} // namespace kavtools
