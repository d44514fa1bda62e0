// CSV parsing with quoted fields (a quoted field may hold commas, quotes as "" and line feeds).
#include "common/Csv.h"

namespace kavtools {

// Walks the text once, character by character, with the outer loop skipping blank and comment
// lines between rows and the inner loop collecting one row. The first row becomes the header and
// the later ones go to rows, with their starting lines kept in step in lines. Rows are not checked
// against the header's length.
bool parseCsv(const std::string& text, CsvTable* table, std::string* error) {
    table->header.clear();
    table->rows.clear();
    table->lines.clear();
    size_t i = 0;
    int line = 1;
    bool first = true;
    while (i < text.size()) {
        // Skip blank and comment lines.
        if (text[i] == '\n' || text[i] == '\r') {
            if (text[i] == '\n') ++line;
            ++i;
            continue;
        }
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        int rowLine = line;
        std::vector<std::string> row;
        std::string field;
        bool quoted = false;
        bool wasQuoted = false;
        for (;;) {
            // The last row may end without a line feed, but not inside quotes.
            if (i >= text.size()) {
                if (quoted) {
                    if (error) *error = "line " + std::to_string(rowLine) + ": unterminated quote";
                    return false;
                }
                row.push_back(field);
                break;
            }
            char c = text[i];
            if (quoted) {
                if (c == '"') {
                    // A doubled quote stands for one, so "a ""b""" is read as a "b".
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                    } else {
                        quoted = false;
                        ++i;
                    }
                } else {
                    if (c == '\n') ++line;
                    field += c;
                    ++i;
                }
                continue;
            }
            if (c == '"' && field.empty() && !wasQuoted) {
                quoted = true;
                wasQuoted = true;
                ++i;
            } else if (c == ',') {
                row.push_back(field);
                field.clear();
                wasQuoted = false;
                ++i;
            } else if (c == '\r') {
                // Dropping carriage returns outside quotes lets CRLF files parse like LF files;
                // inside quotes they are kept.
                ++i;
            } else if (c == '\n') {
                row.push_back(field);
                ++line;
                ++i;
                break;
            } else {
                field += c;
                ++i;
            }
        }
        if (first) {
            table->header = row;
            first = false;
        } else {
            table->rows.push_back(row);
            table->lines.push_back(rowLine);
        }
    }
    return true;
}

} // namespace kavtools
