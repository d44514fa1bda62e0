// A small CSV reader for the content tables: comma separated, fields may be quoted with "" escapes.
#pragma once
#include <string>
#include <vector>

namespace kavtools {

struct CsvTable {
    std::vector<std::string> header;            // the first row
    std::vector<std::vector<std::string>> rows; // the rows after it, in file order
    std::vector<int> lines;                     // source line of each row (1-based)
};

// Parses CSV text; blank lines and lines starting with '#' are skipped. False and `error` on a
// malformed quote.
bool parseCsv(const std::string& text, CsvTable* table, std::string* error);

} // namespace kavtools
