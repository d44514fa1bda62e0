// Font faces through FreeType: the phone profile's text back end. Metrics follow the usual
// TrueType reading (ascent and descent from the face, rounded up to whole pixels; hinted advances
// with kerning), so labels measure as they do on the desktop to within a pixel.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "stage/services/ReadFile.h"
#include "stage/text/FontFace.h"

namespace stage {
namespace {

// Rounds 26.6 fixed point up, with 64 units to a pixel: 64 gives 1, 65 gives 2, and -65 gives -1.
int ceilPixels(FT_Long fixed26_6) { return static_cast<int>((fixed26_6 + 63) >> 6); }

FT_Library freetype() {
    // Started once on first use and shared by all faces. A failed start is remembered as null and
    // not tried again.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

// The code points of UTF-8 text; a bad byte counts as U+FFFD.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length; a stray continuation byte gives 0 and counts
        // as bad. For E2 82 AC the length is 3, and the code grows from 0x2 through 0x82 to
        // 0x20AC.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // The length check comes before the loop, so a sequence cut off at the end of the text is
        // not read past it.
        bool good = length > 0 && i + static_cast<size_t>(length) <= text.size();
        for (int k = 1; good && k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) good = false;
            code = (code << 6) | (c & 0x3F);
        }
        if (!good) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken lead byte
            // survives: E2 41 gives U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
    return out;
}

class FreeTypeFontFace final : public FontFace {
public:
    // Takes over the face, which must already have its size set because the scale is read here.
    FreeTypeFontFace(std::shared_ptr<const std::vector<uint8_t>> file, FT_Face face)
        : file_(std::move(file)), face_(face) {
        const FT_Fixed scale = face_->size->metrics.y_scale;
        // Font units times the scale give 26.6 pixels. With 2048 units per em at 16 pixels, an
        // ascender of 1900 becomes 950, or 15 pixels, and a descender of -500 becomes -250, or -3.
        ascent_ = ceilPixels(FT_MulFix(face_->ascender, scale));
        descent_ = ceilPixels(FT_MulFix(face_->descender, scale));
        height_ = ceilPixels(FT_MulFix(face_->ascender - face_->descender, scale));
    }
    // The destructor body runs before the members go, so the font bytes outlive the face that
    // reads them.
    ~FreeTypeFontFace() override { FT_Done_Face(face_); }

    bool hasGlyph(char32_t code) const override { return FT_Get_Char_Index(face_, code) != 0; }
    int ascent() const override { return ascent_; }
    int descent() const override { return descent_; }
    int height() const override { return height_; }

    int runWidth(std::string_view utf8) const override {
        int width = 0;
        // Keeps the furthest right edge, so a later glyph pulled back by kerning cannot make the
        // run narrower.
        layOut(utf8, [&](int penX, int advance) { width = std::max(width, penX + advance); });
        return width;
    }

    Image renderRun(std::string_view utf8) const override {
        // Measured before the drawing pass, since layOut holds a non-recursive mutex and calling
        // runWidth from inside its callback would deadlock.
        const int width = runWidth(utf8);
        // Separate rounding can make these differ: in the example of 15 and -3 the difference is
        // 18, while the full 2400 units round up to 19.
        const int height = std::max(height_, ascent_ - descent_);
        if (width <= 0 || height <= 0) return {};
        Image image = Image::filled(width, height, {255, 255, 255, 0});
        layOut(utf8, [&](int penX, int) {
            // Renders the glyph layOut has just loaded into the slot. On failure the glyph is left
            // blank, but the pen still advances.
            if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
            const FT_Bitmap& bitmap = face_->glyph->bitmap;
            const int left = penX + face_->glyph->bitmap_left;
            // bitmap_top counts up from the baseline and image rows count down: with ascent 15 and
            // bitmap_top 12 the glyph starts at row 3.
            const int top = ascent_ - face_->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    // Rows are stepped by pitch, which may be larger than the width because of
                    // padding.
                    const uint8_t coverage = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
                    const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
                    // Glyphs may reach beyond their advance or the face's ascent and descent, so
                    // pixels outside the image are dropped.
                    if (coverage == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
                    uint8_t& alpha =
                        image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                                   3];
                    // Where neighbouring glyphs overlap, the stronger coverage wins, so a faint
                    // edge does not erase a solid stroke.
                    alpha = std::max(alpha, coverage);
                }
            }
        });
        return image;
    }

private:
    // Calls place(penX, advance) for each glyph, loaded into the face's slot, in pixels.
    template <class Place>
    void layOut(std::string_view utf8, Place place) const {
        // The face has a single glyph slot, so the lock is held through each place call, until the
        // slot has been used.
        std::lock_guard lock(mutex_);
        int penX = 0;
        FT_UInt previous = 0;
        for (char32_t code : decodeUtf8(utf8)) {
            FT_UInt index = FT_Get_Char_Index(face_, code);
            // Index 0 is the missing glyph; it is still loaded and placed, but takes no part in
            // kerning.
            if (previous && index && FT_HAS_KERNING(face_)) {
                FT_Vector kerning{};
                if (FT_Get_Kerning(face_, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                    penX += static_cast<int>(kerning.x >> 6);
            }
            if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) continue;
            // Adding 32 rounds the 26.6 advance to the nearest pixel: 500 becomes 532 >> 6 = 8.
            const int advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
            place(penX, advance);
            penX += advance;
            previous = index;
        }
    }

    std::shared_ptr<const std::vector<uint8_t>> file_; // FreeType reads the face from these bytes
    FT_Face face_;
    int ascent_ = 0, descent_ = 0, height_ = 0;
    mutable std::mutex mutex_;
};

} // namespace

std::unique_ptr<FontFace> openFontFace(std::shared_ptr<const std::vector<uint8_t>> file, int pixelSize,
                                       std::string* error) {
    FT_Library library = freetype();
    if (!library) {
        if (error) *error = "cannot start FreeType";
        return nullptr;
    }
    if (!file || file->empty() || pixelSize <= 0) {
        if (error) *error = "empty font file";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, file->data(), static_cast<FT_Long>(file->size()), 0, &face) != 0) {
        if (error) *error = "not a font FreeType can read";
        return nullptr;
    }
    // At 72 dpi a point equals a pixel, so size 16 is passed as 1024 in 26.6 units; width 0 means
    // the same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 72, 72) != 0) {
        // No FreeTypeFontFace owns the face yet, so it has to be released by hand.
        FT_Done_Face(face);
        if (error) *error = "the font has no size " + std::to_string(pixelSize);
        return nullptr;
    }
    return std::make_unique<FreeTypeFontFace>(std::move(file), face);
}

std::unique_ptr<FontFace> openFontFaceFile(const std::string& path, int pixelSize, std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = readWholeFileBytes(path);
    if (!bytes) {
        if (error) *error = "unreadable";
        return nullptr;
    }
    return openFontFace(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)), pixelSize, error);
}

} // namespace stage
