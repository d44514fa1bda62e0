// Text source parsing, checking and the language file layout.
#include "common/LangSource.h"

#include <cctype>
#include <sstream>

#include "common/Formats.h"

namespace kavtools {
namespace {

bool parseId(const std::string& line, size_t* pos, int* id) {
    size_t i = *pos;
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    long v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
        v = v * 10 + (line[i] - '0');
        if (v > 1000000) return false;
        ++i;
    }
    *id = static_cast<int>(v);
    *pos = i;
    return true;
}

} // namespace

bool parseLangSource(const std::string& source, std::map<int, std::string>* texts, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    texts->clear();
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size() || line[i] == '#') continue;
        auto fail = [&](const std::string& what) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        int id = 0;
        if (!parseId(line, &i, &id)) return fail("expected a text number");
        if (id >= kTextCount) return fail("text number " + std::to_string(id) + " is out of range");
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] != '"') return fail("expected a quoted text");
        ++i;
        std::string text;
        bool closed = false;
        while (i < line.size()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                if (i >= line.size()) return fail("dangling backslash");
                char e = line[i++];
                switch (e) {
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                default: return fail(std::string("unknown escape \\") + e);
                }
            } else {
                text += c;
            }
        }
        if (!closed) return fail("unterminated text");
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i < line.size() && line[i] != '#') return fail("unexpected characters after the text");
        if (texts->count(id)) return fail("text " + std::to_string(id) + " appears twice");
        (*texts)[id] = text;
    }
    return true;
}

bool parseFormatTable(const std::string& source, std::map<int, std::vector<std::string>>* formats, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int lineNo = 0;
    formats->clear();
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        size_t pos = 0;
        int id = 0;
        if (!parseId(first, &pos, &id) || pos != first.size() || id >= kTextCount) {
            if (error) *error = "line " + std::to_string(lineNo) + ": expected a text number";
            return false;
        }
        std::vector<std::string> conv;
        std::string w;
        while (words >> w) {
            if (w != "%d" && w != "%s") {
                if (error) *error = "line " + std::to_string(lineNo) + ": unknown conversion " + w;
                return false;
            }
            conv.push_back(w);
        }
        if (conv.empty() || formats->count(id)) {
            if (error) *error = "line " + std::to_string(lineNo) + ": empty or repeated entry";
            return false;
        }
        (*formats)[id] = conv;
    }
    return true;
}

std::vector<std::string> checkTexts(const std::map<int, std::string>& texts,
                                    const std::map<int, std::vector<std::string>>& formats) {
    std::vector<std::string> problems;
    for (int id = 0; id < kTextCount; ++id) {
        auto it = texts.find(id);
        if (it == texts.end()) {
            problems.push_back("text " + std::to_string(id) + " is missing");
            continue;
        }
        if (it->second.empty()) problems.push_back("text " + std::to_string(id) + " is empty");
        if (it->second.find('\0') != std::string::npos)
            problems.push_back("text " + std::to_string(id) + " holds a zero byte");
        std::vector<std::string> want;
        auto f = formats.find(id);
        if (f != formats.end()) want = f->second;
        std::vector<std::string> got = printfConversions(it->second);
        if (got != want) {
            problems.push_back("text " + std::to_string(id) + " carries " + describeConversions(got) +
                               " but its callers pass " + describeConversions(want));
        }
    }
    return problems;
}

bool buildLanguageFile(const std::map<int, std::string>& texts, std::string* file, std::string* error) {
    std::string area;
    std::map<std::string, size_t> shared;
    std::string header(kTextAreaStart, '\0');
    for (int id = 0; id < kTextCount; ++id) {
        auto it = texts.find(id);
        std::string text = it == texts.end() ? std::string() : it->second;
        size_t offset;
        auto s = shared.find(text);
        if (s != shared.end()) {
            offset = s->second;
        } else {
            offset = area.size();
            area += text;
            area += '\0';
            shared[text] = offset;
        }
        if (offset > 0xFFFF) {
            if (error) *error = "the texts need more than 65535 bytes";
            return false;
        }
        header[2 * id] = static_cast<char>(offset & 0xFF);
        header[2 * id + 1] = static_cast<char>(offset >> 8);
    }
    *file = header + area;
    return true;
}

bool decodeLanguageFile(const std::string& file, std::vector<std::string>* texts, std::string* error) {
    texts->clear();
    if (file.size() < static_cast<size_t>(kTextAreaStart)) {
        if (error) *error = "file shorter than the offset table";
        return false;
    }
    for (int id = 0; id < kTextCount; ++id) {
        size_t off = static_cast<unsigned char>(file[2 * id]) + 256u * static_cast<unsigned char>(file[2 * id + 1]);
        size_t start = off + kTextAreaStart;
        if (start >= file.size()) {
            if (error) *error = "offset of text " + std::to_string(id) + " lies outside the file";
            return false;
        }
        size_t end = file.find('\0', start);
        if (end == std::string::npos) {
            if (error) *error = "text " + std::to_string(id) + " has no zero byte";
            return false;
        }
        texts->push_back(file.substr(start, end - start));
    }
    return true;
}

} // namespace kavtools
