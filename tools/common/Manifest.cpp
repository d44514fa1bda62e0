// Manifest parsing and pattern expansion.
#include "common/Manifest.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace kavtools {
namespace {

// Splits a line into words; a word may contain key="quoted value" with \" and \n escapes.
bool splitWords(const std::string& line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && i < line.size()) {
                        char e = line[i++];
                        w += e == 'n' ? '\n' : e;
                    } else {
                        w += c;
                    }
                }
                if (!closed) {
                    if (error) *error = "unterminated quote";
                    return false;
                }
            } else {
                w += line[i++];
            }
        }
        words->push_back(w);
    }
    return true;
}

bool parseSize(const std::string& s, int* w, int* h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    try {
        *w = std::stoi(s.substr(0, x));
        *h = std::stoi(s.substr(x + 1));
    } catch (...) {
        return false;
    }
    return *w > 0 && *h > 0 && *w <= 4096 && *h <= 4096;
}

bool parseRange(const std::string& s, int* a, int* b) {
    size_t d = s.find("..");
    if (d == std::string::npos) return false;
    try {
        *a = std::stoi(s.substr(0, d));
        *b = std::stoi(s.substr(d + 2));
    } catch (...) {
        return false;
    }
    return *a <= *b && *b - *a < 1000;
}

} // namespace

std::string expandPattern(const std::string& pattern, int n) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        bool zero = false;
        while (j < pattern.size() && pattern[j] == '0') {
            zero = true;
            ++j;
        }
        int width = 0;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])))
            width = width * 10 + (pattern[j++] - '0');
        if (j < pattern.size() && pattern[j] == 'd') {
            std::string digits = std::to_string(n);
            while (static_cast<int>(digits.size()) < width) digits = (zero ? "0" : " ") + digits;
            out += digits;
            i = j;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string param(const ArtItem& item, const std::string& key, const std::string& fallback) {
    auto it = item.params.find(key);
    return it == item.params.end() ? fallback : it->second;
}

bool parseManifest(const std::string& text, Manifest* manifest, std::string* error) {
    manifest->sheets.clear();
    manifest->items.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::string sheet;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> w;
        std::string e;
        auto fail = [&](const std::string& what) {
            if (error) *error = "manifest line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (!splitWords(line, &w, &e)) return fail(e);
        if (w.empty()) continue;
        const std::string& kw = w[0];
        if (kw == "sheet") {
            if (w.size() != 2) return fail("sheet takes one path");
            sheet = w[1];
            for (const auto& s : manifest->sheets)
                if (s == sheet) return fail("sheet " + sheet + " appears twice");
            manifest->sheets.push_back(sheet);
            continue;
        }
        bool pattern = kw == "frames" || kw == "pictures";
        size_t need = pattern ? 5 : 4;
        if (kw != "frame" && kw != "frames" && kw != "picture" && kw != "pictures" && kw != "atlas")
            return fail("unknown keyword " + kw);
        if (w.size() < need) return fail("too few words");
        ArtItem base;
        base.kind = (kw == "frame" || kw == "frames") ? ArtKind::Frame
                    : kw == "atlas"                   ? ArtKind::Atlas
                                                      : ArtKind::Picture;
        base.line = lineNo;
        if (base.kind == ArtKind::Frame) {
            if (sheet.empty()) return fail("frame outside a sheet");
            base.sheet = sheet;
        }
        int first = 0, last = 0;
        size_t k = 1;
        std::string name = w[k++];
        if (pattern && !parseRange(w[k++], &first, &last)) return fail("bad range");
        if (!parseSize(w[k++], &base.w, &base.h)) return fail("bad size");
        base.recipe = w[k++];
        for (; k < w.size(); ++k) {
            size_t eq = w[k].find('=');
            if (eq == std::string::npos || eq == 0) return fail("expected key=value, got " + w[k]);
            base.params[w[k].substr(0, eq)] = w[k].substr(eq + 1);
        }
        int count = pattern ? last - first + 1 : 1;
        for (int n = first, s = 0; s < count; ++n, ++s) {
            ArtItem item = base;
            item.name = pattern ? expandPattern(name, n) : name;
            item.number = n;
            item.step = s;
            item.steps = count;
            std::string key = (item.kind == ArtKind::Frame ? "frame:" : "file:") + item.name;
            if (!names.insert(key).second) return fail("duplicate name " + item.name);
            manifest->items.push_back(item);
        }
    }
    return true;
}

} // namespace kavtools
