// Line breaking for labels.
#include "stage/text/TextLayout.h"

#include <algorithm>
#include <cstdint>

namespace stage {
namespace {

// One decoded character, not a shape in a font. The range is half open and refers to the string
// passed to decode(), so lines can be cut from the original bytes.
struct Glyph {
    size_t begin, end; // byte range
    uint32_t code;
};

// Decodes leniently: a malformed sequence becomes one byte with code 0xFFFD.
std::vector<Glyph> decode(const std::string& s, size_t begin, size_t end) {
    std::vector<Glyph> out;
    size_t i = begin;
    while (i < end) {
        auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A
        // continuation byte in lead position matches nothing and gets 0, which marks it malformed.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t code = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence that would run past `end` is refused here, before its later bytes are read.
        bool ok = len > 0 && i + len <= end;
        for (size_t k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: E4 B8 AD starts as 4, becomes 0x138, then
            // 0x4E2D.
            code = (code << 6) | (c & 0x3F);
        }
        if (!ok) {
            // Only one byte is consumed, so a valid character right after a broken lead byte is
            // still found.
            out.push_back({i, i + 1, 0xFFFD});
            ++i;
            continue;
        }
        out.push_back({i, i + len, code});
        i += len;
    }
    return out;
}

bool isSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool isCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line (it stays with the character before it).
bool isClosingPunctuation(uint32_t c) {
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x201D:
    case 0x2019:
    case ',':
    case '.':
    case '!':
    case '?':
    case ':':
    case ';':
    case ')': return true;
    default: return false;
    }
}

// A line may break before glyph i (0 < i < n) without cutting a word.
bool canBreakBefore(const std::vector<Glyph>& g, size_t i) {
    // The punctuation rule comes first and overrides the others, even directly after a space or a
    // CJK character. Otherwise one CJK neighbour is enough: a break is allowed between a Han
    // character and "a", but not between "a" and "b".
    uint32_t prev = g[i - 1].code, next = g[i].code;
    if (isClosingPunctuation(next)) return false;
    if (isSpace(prev) || isSpace(next)) return true;
    return isCjk(prev) || isCjk(next);
}

struct Run {
    const FontFace* face;
    std::string text;
};

// Splits a line into runs, each character drawn by the first face that has it. Characters that
// neither face has, and spaces, stay in the run they are in.
std::vector<Run> runsOf(const FontFaces& faces, const std::string& text) {
    std::vector<Run> runs;
    if (!faces.primary) return runs;
    for (const Glyph& g : decode(text, 0, text.size())) {
        const FontFace* face = nullptr;
        // Spaces don't choose a face, so they never split a run. If the primary lacks "A" but has
        // a Han character, "A", space, Han character gives two runs: the first two in the
        // fallback, the last in the primary.
        if (!isSpace(g.code) && g.code <= 0x10FFFF) {
            if (faces.primary->hasGlyph(g.code))
                face = faces.primary;
            else if (faces.fallback && faces.fallback->hasGlyph(g.code))
                face = faces.fallback;
        }
        // A line that starts with a space or an unknown character still needs a face, and gets the
        // primary.
        if (runs.empty())
            runs.push_back({face ? face : faces.primary, {}});
        else if (face && face != runs.back().face)
            runs.push_back({face, {}});
        runs.back().text.append(text, g.begin, g.end - g.begin);
    }
    return runs;
}

int runWidth(const FontFace* face, const std::string& text) { return text.empty() ? 0 : face->runWidth(text); }

int maxAscent(const FontFaces& faces) {
    int a = faces.primary ? faces.primary->ascent() : 0;
    if (faces.fallback) a = std::max(a, faces.fallback->ascent());
    return a;
}

} // namespace

// Splits into the same runs as renderLine(), so the width used for wrapping and alignment equals
// the width of the image drawn later.
int textWidth(const FontFaces& faces, const std::string& text) {
    int w = 0;
    for (const Run& r : runsOf(faces, text)) w += runWidth(r.face, r.text);
    return w;
}

int lineHeight(const FontFaces& faces) {
    if (!faces.primary) return 0;
    int descent = faces.primary->descent();
    // Descents are negative, so the minimum is the deepest. Ascents 18 and 19 with descents -4 and
    // -5 give 19 + 5 = 24, unless the primary's own line height is larger.
    if (faces.fallback) descent = std::min(descent, faces.fallback->descent());
    return std::max(maxAscent(faces) - descent, faces.primary->height());
}

Image renderLine(const FontFaces& faces, const std::string& text) {
    std::vector<Run> runs = runsOf(faces, text);
    int width = 0;
    for (const Run& r : runs) width += runWidth(r.face, r.text);
    int height = lineHeight(faces);
    if (width <= 0 || height <= 0) return {};
    Image line = Image::filled(width, height, {255, 255, 255, 0});
    // Rows from the image top to the common baseline. A run whose face has ascent 16 in a line
    // with maximum 19 is placed 3 rows down, so both stand on the same baseline.
    const int baseline = maxAscent(faces);
    int x = 0;
    for (const Run& r : runs) {
        int w = runWidth(r.face, r.text);
        // Runs never overlap, so copying (not blending) keeps the glyphs' own alpha.
        if (w > 0) line.copyFrom(r.face->renderRun(r.text), x, baseline - r.face->ascent());
        x += w;
    }
    return line;
}

std::vector<TextLine> layoutText(const FontFaces& font, const std::string& text, float wrapWidth) {
    std::vector<TextLine> lines;
    auto emit = [&](size_t begin, size_t end) {
        std::string t = text.substr(begin, end - begin);
        lines.push_back({t, textWidth(font, t)});
    };
    size_t start = 0;
    // The `<=` lets a text that ends in a newline produce a last empty line: "a\n" gives "a" and
    // "".
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t paraEnd = end;
        if (paraEnd > start && text[paraEnd - 1] == '\r') --paraEnd;

        if (wrapWidth <= 0) {
            emit(start, paraEnd);
        } else {
            std::vector<Glyph> g = decode(text, start, paraEnd);
            size_t first = 0;
            bool emitted = false;
            while (first < g.size()) {
                // Measures `count` glyphs from `first` as one string, since width is a property of
                // whole runs. `count` must be at least 1.
                auto widthOf = [&](size_t count) {
                    return textWidth(font, text.substr(g[first].begin, g[first + count - 1].end - g[first].begin));
                };
                size_t remaining = g.size() - first;
                if (widthOf(remaining) <= wrapWidth) {
                    emit(g[first].begin, paraEnd);
                    emitted = true;
                    break;
                }
                // The most glyphs that fit (at least one, so that every line makes progress).
                size_t lo = 1, hi = remaining;
                // Binary search, which takes for granted that more glyphs are never narrower.
                // Rounding mid up is needed: with lo 1 and hi 2, rounding down would give mid 1
                // and could loop for ever. With 8 glyphs of which 5 fit, mid goes 5, 7, 6 and lo
                // ends at 5.
                while (lo < hi) {
                    size_t mid = (lo + hi + 1) / 2;
                    if (widthOf(mid) <= wrapWidth)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                size_t fit = lo;
                size_t cut = 0;
                // Looks back from the first glyph that didn't fit for the last allowed break. For
                // "ab cde" with 4 glyphs fitting, i = 4 would cut the word and i = 3 follows the
                // space, so the next line starts at "cde". The size test matters when a single
                // remaining glyph is wider than the line: i then equals g.size().
                for (size_t i = first + fit; i > first; --i) {
                    if (i < g.size() && canBreakBefore(g, i)) {
                        cut = i;
                        break;
                    }
                }
                if (cut == 0 || cut == first) cut = first + fit; // a word longer than the line
                // Spaces at the break are dropped from the emitted line, while `cut` keeps the
                // place to continue from. A stretch of nothing but spaces becomes an empty line.
                size_t lineEnd = cut;
                while (lineEnd > first && isSpace(g[lineEnd - 1].code)) --lineEnd;
                if (lineEnd > first)
                    emit(g[first].begin, g[lineEnd - 1].end);
                else
                    emit(g[first].begin, g[first].begin);
                emitted = true;
                first = cut;
                while (first < g.size() && isSpace(g[first].code)) ++first;
            }
            // No glyphs were decoded, so the paragraph is blank; it still takes up a line.
            if (!emitted) emit(start, start);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace stage
