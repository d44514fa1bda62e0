// Font faces through FreeType, in every profile. Glyphs are hinted (the face's own TrueType
// instructions, FreeType's default load) and drawn as 8-bit coverage; metrics are the face's
// ascent and descent rounded up to whole pixels. A run is laid out on the hinted advances without
// kerning, and it is as wide as it reaches: from the leftmost ink (a glyph such as "T" may start
// left of its origin) to the furthest of the last pen position and the rightmost ink; its picture
// is as tall as the face, or taller where a descender reaches further down. Labels measured and
// drawn that way keep the sizes, line breaks and pixels they have always had.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/text/FontFace.h"

namespace stage {
namespace {

int ceilPixels(FT_Long fixed26_6) { return static_cast<int>((fixed26_6 + 63) >> 6); }

// FreeType's library object: faces are opened and closed under its lock (the library's list of
// faces is not thread-safe); each face has a lock of its own for its glyph slot.
struct Library {
    FT_Library handle = nullptr;
    std::mutex mutex;
};

Library& freetype() {
    static Library* library = [] {
        auto* made = new Library();
        if (FT_Init_FreeType(&made->handle) != 0) made->handle = nullptr;
        return made;
    }();
    return *library;
}

// The code points of UTF-8 text; a bad byte counts as U+FFFD.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool good = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) good = false;
            code = (code << 6) | (c & 0x3F);
        }
        if (!good) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Characters that are never drawn and take no room (soft hyphens, joiners, direction marks,
// variation selectors and the like), whether or not the face has a glyph for them.
bool isDefaultIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

class FreeTypeFontFace final : public FontFace {
public:
    FreeTypeFontFace(std::shared_ptr<const std::vector<uint8_t>> file, FT_Face face)
        : file_(std::move(file)), face_(face) {
        const FT_Fixed scale = face_->size->metrics.y_scale;
        ascent_ = ceilPixels(FT_MulFix(face_->ascender, scale));
        descent_ = ceilPixels(FT_MulFix(face_->descender, scale));
        height_ = ceilPixels(FT_MulFix(face_->ascender - face_->descender, scale));
    }
    ~FreeTypeFontFace() override {
        Library& library = freetype();
        std::lock_guard lock(library.mutex);
        FT_Done_Face(face_);
    }

    bool hasGlyph(char32_t code) const override {
        std::lock_guard lock(mutex_);
        return FT_Get_Char_Index(face_, code) != 0;
    }
    int ascent() const override { return ascent_; }
    int descent() const override { return descent_; }
    int height() const override { return height_; }

    int runWidth(std::string_view utf8) const override {
        std::lock_guard lock(mutex_);
        const Extent extent = layOut(utf8, nullptr);
        return extent.right - extent.left;
    }

    Image renderRun(std::string_view utf8) const override {
        std::lock_guard lock(mutex_);
        const Extent extent = layOut(utf8, nullptr);
        const int width = extent.right - extent.left;
        const int height = std::max({height_, ascent_ - descent_, extent.bottom});
        if (width <= 0 || height <= 0) return {};
        Image image = Image::filled(width, height, {255, 255, 255, 0});
        layOut(utf8, [&](int penX, const Glyph& glyph) {
            const int left = penX - extent.left + glyph.bitmapLeft;
            const int top = ascent_ - glyph.bitmapTop;
            for (int row = 0; row < glyph.rows; ++row) {
                for (int column = 0; column < glyph.columns; ++column) {
                    const uint8_t coverage = glyph.coverage[static_cast<size_t>(row * glyph.columns + column)];
                    const int x = left + column, y = top + row;
                    if (coverage == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
                    uint8_t& alpha =
                        image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                                   3];
                    // Where the ink of two glyphs overlaps ("fi"), their coverages are OR-ed:
                    // darker than either alone, never past full, and what labels have always shown.
                    alpha |= coverage;
                }
            }
        });
        return image;
    }

private:
    // How far a run reaches from its origin, in pixels: `left` ≤ 0, `right` ≥ 0; `bottom`, the
    // lowest ink in rows from the top of the ascent.
    struct Extent {
        int left = 0, right = 0, bottom = 0;
    };

    // A character as this face draws it, hinted and rendered once: text is measured and drawn
    // again and again (every layout, every line, every label of the same words).
    struct Glyph {
        bool drawn = false; // false: skipped (it takes no room or does not load)
        FT_Pos advance = 0; // 26.6
        // The ink's box from the origin in pixels: left and right, and its bottom above the
        // baseline (negative below it).
        int inkLeft = 0, inkRight = 0, inkBottom = 0;
        bool hasInk = false;
        int bitmapLeft = 0, bitmapTop = 0, columns = 0, rows = 0;
        std::vector<uint8_t> coverage; // rows × columns
    };

    // The glyph for `code`, made on first use. Under the face's lock.
    const Glyph& glyphFor(char32_t code) const {
        auto found = glyphs_.find(code);
        if (found != glyphs_.end()) return found->second;
        Glyph& glyph = glyphs_[code];
        if (isDefaultIgnorable(code)) return glyph;
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        if (index == 0) {
            if (std::optional<FT_Pos> width = fallbackSpace(code)) {
                glyph.drawn = true;
                glyph.advance = *width;
                return glyph;
            }
        }
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return glyph;
        const FT_GlyphSlot slot = face_->glyph;
        glyph.drawn = true;
        glyph.advance = slot->advance.x;
        // The ink's box from the hinted outline, as the bitmap will cover it.
        const FT_Glyph_Metrics& m = slot->metrics;
        glyph.hasInk = m.width > 0;
        glyph.inkLeft = static_cast<int>(m.horiBearingX >> 6);
        glyph.inkRight = static_cast<int>((m.horiBearingX + m.width + 63) >> 6);
        glyph.inkBottom = static_cast<int>((m.horiBearingY - m.height) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            glyph.bitmapLeft = slot->bitmap_left;
            glyph.bitmapTop = slot->bitmap_top;
            glyph.columns = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(glyph.columns) * static_cast<size_t>(glyph.rows));
            for (int row = 0; row < glyph.rows; ++row) {
                std::copy_n(bitmap.buffer + static_cast<long>(row) * bitmap.pitch, glyph.columns,
                            glyph.coverage.begin() + static_cast<long>(row) * glyph.columns);
            }
        }
        return glyph;
    }

    // Calls draw(penX, glyph) for each glyph of the run with its origin (unless null); the run's
    // extent. Under the face's lock.
    template <class Draw>
    Extent layOut(std::string_view utf8, Draw draw) const {
        Extent extent;
        FT_Pos pen = 0; // 26.6
        for (char32_t code : decodeUtf8(utf8)) {
            const Glyph& glyph = glyphFor(code);
            if (!glyph.drawn) continue;
            const int penX = static_cast<int>(pen >> 6);
            if (glyph.hasInk) {
                extent.left = std::min(extent.left, penX + glyph.inkLeft);
                extent.right = std::max(extent.right, penX + glyph.inkRight);
                extent.bottom = std::max(extent.bottom, ascent_ - glyph.inkBottom);
            }
            if constexpr (!std::is_same_v<Draw, std::nullptr_t>) {
                if (glyph.rows > 0) draw(penX, glyph);
            }
            pen += glyph.advance;
            extent.right = std::max(extent.right, static_cast<int>(pen >> 6));
        }
        return extent;
    }

    // The hinted advance of the face's glyph for `code` (26.6); 0 when it has none.
    FT_Pos advanceOf(char32_t code) const {
        if (FT_Get_Char_Index(face_, code) == 0) return 0;
        return glyphFor(code).advance;
    }

    FT_Pos advanceOr(char32_t code, char32_t otherwise) const {
        const FT_Pos advance = advanceOf(code);
        return advance > 0 ? advance : advanceOf(otherwise);
    }

    // The width (26.6) of a space character the face has no glyph for, from the typographic
    // width its name gives (an em, a fraction of one, a figure, a full stop, a plain space), so
    // that it shows as the gap it stands for rather than as a missing-glyph box; nothing for other
    // characters.
    std::optional<FT_Pos> fallbackSpace(char32_t code) const {
        const FT_Pos em = FT_MulFix(face_->units_per_EM, face_->size->metrics.x_scale);
        switch (code) {
        case 0x00A0: return advanceOf(' ');     // no-break space
        case 0x202F: return advanceOf(' ') / 2; // narrow no-break space
        case 0x2001:                            // em quad
        case 0x2003:                            // em space
        case 0x3000: return em;                 // ideographic space
        case 0x2000:                            // en quad
        case 0x2002: return em / 2;             // en space
        case 0x2004: return em / 3;
        case 0x2005: return em / 4;
        case 0x2006: return em / 6;
        case 0x2009: return em / 5;              // thin space
        case 0x200A: return em / 16;             // hair space
        case 0x205F: return em * 4 / 18;         // medium mathematical space
        case 0x2007: return advanceOr('0', ' '); // figure space
        case 0x2008: return advanceOr('.', ' '); // punctuation space
        default: return std::nullopt;
        }
    }

    std::shared_ptr<const std::vector<uint8_t>> file_; // FreeType reads the face from these bytes (or its file)
    FT_Face face_;
    int ascent_ = 0, descent_ = 0, height_ = 0;
    mutable std::mutex mutex_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

// Sets the face's size and wraps it; closes it and says why when the size cannot be had.
std::unique_ptr<FontFace> sized(FT_Face face, std::shared_ptr<const std::vector<uint8_t>> file, int pixelSize,
                                std::string* error) {
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 72, 72) != 0) {
        Library& library = freetype();
        std::lock_guard lock(library.mutex);
        FT_Done_Face(face);
        if (error) *error = "the font has no size " + std::to_string(pixelSize);
        return nullptr;
    }
    return std::make_unique<FreeTypeFontFace>(std::move(file), face);
}

} // namespace

std::unique_ptr<FontFace> openFontFace(std::shared_ptr<const std::vector<uint8_t>> file, int pixelSize,
                                       std::string* error) {
    Library& library = freetype();
    if (!library.handle) {
        if (error) *error = "cannot start the font engine";
        return nullptr;
    }
    if (!file || file->empty() || pixelSize <= 0) {
        if (error) *error = file && !file->empty() ? "no pixel size" : "empty font file";
        return nullptr;
    }
    FT_Face face = nullptr;
    {
        std::lock_guard lock(library.mutex);
        if (FT_New_Memory_Face(library.handle, file->data(), static_cast<FT_Long>(file->size()), 0, &face) != 0) {
            if (error) *error = "not a font file";
            return nullptr;
        }
    }
    return sized(face, std::move(file), pixelSize, error);
}

std::unique_ptr<FontFace> openFontFaceFile(const std::string& path, int pixelSize, std::string* error) {
    Library& library = freetype();
    if (!library.handle) {
        if (error) *error = "cannot start the font engine";
        return nullptr;
    }
    if (pixelSize <= 0) {
        if (error) *error = "no pixel size";
        return nullptr;
    }
    // The face keeps the file open and reads the tables and glyphs it is asked for: a large font
    // is never copied whole into memory.
    FT_Face face = nullptr;
    {
        std::lock_guard lock(library.mutex);
        const FT_Error failed = FT_New_Face(library.handle, path.c_str(), 0, &face);
        if (failed == FT_Err_Cannot_Open_Resource) {
            if (error) *error = "unreadable";
            return nullptr;
        }
        if (failed != 0) {
            if (error) *error = "not a font file";
            return nullptr;
        }
    }
    return sized(face, nullptr, pixelSize, error);
}

} // namespace stage
