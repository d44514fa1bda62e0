// One TrueType face at one pixel size, as the text layout needs it: which characters it has,
// how wide a run is, its vertical metrics, and a run drawn in white. Faces are made by FreeType
// (stage/codecs/) in every profile.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/render/Image.h"

namespace stage {

class FontFace {
public:
    virtual ~FontFace() = default;
    // True when the face has a glyph for the code point.
    virtual bool hasGlyph(char32_t code) const = 0;
    // Pixel width of one run of UTF-8 text (0 for empty text).
    virtual int runWidth(std::string_view utf8) const = 0;
    // Pixels above the baseline (positive) and below it (negative), and the face's line height.
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    virtual int height() const = 0;
    // The run drawn in white on transparent, its top at ascent() above the baseline; empty when
    // nothing renders.
    virtual Image renderRun(std::string_view utf8) const = 0;
};

// The face of the font file `file` (its bytes, kept alive by the face) at `pixelSize`; null (with
// the reason in `error`) when the bytes are not a font.
std::unique_ptr<FontFace> openFontFace(std::shared_ptr<const std::vector<uint8_t>> file, int pixelSize,
                                       std::string* error);
// The face of the font file at `path` at `pixelSize`. The face reads the file as it needs its
// parts: a large font is never copied whole into memory.
std::unique_ptr<FontFace> openFontFaceFile(const std::string& path, int pixelSize, std::string* error);

} // namespace stage
