// Reading and writing sprite-sheet frame lists.
#include "stage/sprite/SheetList.h"

#include <charconv>

namespace stage {
namespace {

// Converts sprite-sheet text to SheetEntry records and back. The parser takes one line at a time,
// splits it into words and wants the header before any frame; a frame line then either gives a
// complete entry or adds to the skipped count. The writer puts out the same words in the same
// order, so a change to the header, the version or the word positions has to be made on both
// sides.
constexpr std::string_view kHeader = "stage-sheet";
constexpr int kVersion = 1;

// Counts '\r' as a blank, so files with Windows line ends read the same; '\n' is absent because
// the parser has already cut the lines there.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the caller's text and are valid only as long as that text is.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        // Trailing blanks leave start equal to i. Not storing that empty word lets the parser call
        // front() on the first word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool readInt(std::string_view word, int& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // The whole word must be a number that fits an int: "12a" stops early and is refused. "-3"
    // passes, so callers check the sign themselves.
    return ec == std::errc() && ptr == end;
}

// A frame name is printable: no control bytes (a damaged file must not make odd names).
bool isPrintableName(std::string_view name) {
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall
    // below 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return !name.empty();
}

} // namespace

std::optional<SheetList> parseSheetList(std::string_view text) {
    SheetList list;
    bool headerSeen = false;
    size_t pos = 0;
    // With <=, text ending in a newline gets one last empty line, which is skipped as blank;
    // without one, pos ends at size + 1 and stops the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        auto words = splitWords(line);
        if (words.empty() || words[0].front() == '#') continue;
        if (!headerSeen) {
            int version = 0;
            if (words.size() != 2 || words[0] != kHeader || !readInt(words[1], version) || version != kVersion) {
                return std::nullopt;
            }
            headerSeen = true;
            continue;
        }
        SheetEntry entry;
        const bool cut = words.size() == 10;
        if ((words.size() != 6 && !cut) || words[0] != "frame" || !isPrintableName(words[1]) ||
            !readInt(words[2], entry.x) || !readInt(words[3], entry.y) || !readInt(words[4], entry.width) ||
            !readInt(words[5], entry.height) || entry.x < 0 || entry.y < 0 || entry.width <= 0 || entry.height <= 0) {
            ++list.skippedLines;
            continue;
        }
        entry.frameWidth = entry.width;
        entry.frameHeight = entry.height;
        // The kept part must fit in the whole frame: width 30 at offset 5 fits a frame of 40, at
        // offset 15 it reaches 45 and the line is skipped. The sums are widened because two large
        // ints could overflow.
        if (cut &&
            (!readInt(words[6], entry.offsetX) || !readInt(words[7], entry.offsetY) ||
             !readInt(words[8], entry.frameWidth) || !readInt(words[9], entry.frameHeight) || entry.offsetX < 0 ||
             entry.offsetY < 0 || static_cast<long long>(entry.offsetX) + entry.width > entry.frameWidth ||
             static_cast<long long>(entry.offsetY) + entry.height > entry.frameHeight)) {
            ++list.skippedLines;
            continue;
        }
        entry.name = std::string(words[1]);
        list.frames.push_back(std::move(entry));
    }
    if (!headerSeen) return std::nullopt;
    return list;
}

std::string formatSheetList(const std::vector<SheetEntry>& frames) {
    std::string out = std::string(kHeader) + " " + std::to_string(kVersion) + "\n";
    for (const SheetEntry& f : frames) {
        out += "frame " + f.name + " " + std::to_string(f.x) + " " + std::to_string(f.y) + " " +
               std::to_string(f.width) + " " + std::to_string(f.height);
        // A frame size of 0 counts as not given, so an entry with only its rectangle filled in is
        // written in the short form.
        const bool cut = f.offsetX != 0 || f.offsetY != 0 || (f.frameWidth != 0 && f.frameWidth != f.width) ||
                         (f.frameHeight != 0 && f.frameHeight != f.height);
        if (cut) {
            out += " " + std::to_string(f.offsetX) + " " + std::to_string(f.offsetY) + " " +
                   std::to_string(f.frameWidth) + " " + std::to_string(f.frameHeight);
        }
        out += "\n";
    }
    return out;
}

} // namespace stage
