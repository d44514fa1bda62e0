// The readable text source (one `id "text"` per line), the table of expected placeholders, and
// the binary language file the game reads (449 little-endian offsets, then zero-ended texts).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace kavtools {

constexpr int kTextCount = 449;     // texts 0..448
constexpr int kTextAreaStart = 898; // 449 two-byte offsets precede the texts

// Parses the text source: lines `<id> "<text>"` with the escapes \n \t \" \\; blank lines and
// '#' comments are skipped. Every id must be in range and appear once.
bool parseLangSource(const std::string& source, std::map<int, std::string>* texts, std::string* error);

// Parses the placeholder table: lines `<id> <conversion>...` (for example `221 %d`). Ids not in
// the table must carry no conversion at all.
bool parseFormatTable(const std::string& source, std::map<int, std::vector<std::string>>* formats, std::string* error);

// Checks all 449 texts: present, non-empty, and carrying exactly the conversions of the table.
// Returns one message per problem.
std::vector<std::string> checkTexts(const std::map<int, std::string>& texts,
                                    const std::map<int, std::vector<std::string>>& formats);

// Builds the language file; equal texts share one copy. False if the text area outgrows 16 bits.
bool buildLanguageFile(const std::map<int, std::string>& texts, std::string* file, std::string* error);

// Decodes a language file back into its 449 texts; false when it is malformed (short, an offset
// outside the file, or a text without its zero byte).
bool decodeLanguageFile(const std::string& file, std::vector<std::string>* texts, std::string* error);

} // namespace kavtools
