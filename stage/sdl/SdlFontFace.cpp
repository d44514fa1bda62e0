// Font faces through SDL_ttf.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <string>

#include "stage/text/FontFace.h"

namespace stage {
namespace {

// Opens fonts through SDL_ttf, from a path or from bytes in memory, and wraps each in a face that
// measures runs of text and renders them to RGBA images. Both open functions start the library
// when needed and hand SDL_ttf a stream that it closes itself. The face owns the font and, when
// opened from memory, shares the bytes. Opening fails with null and a reason; a run that cannot be
// measured or rendered gives 0 or an empty image.
class SdlFontFace final : public FontFace {
public:
    SdlFontFace(std::shared_ptr<const std::vector<uint8_t>> file, TTF_Font* font)
        : file_(std::move(file)), font_(font) {}
    // The font is closed before file_ is released, since members are destroyed after this body.
    ~SdlFontFace() override { TTF_CloseFont(font_); }

    bool hasGlyph(char32_t code) const override { return TTF_GlyphIsProvided32(font_, code) != 0; }
    int runWidth(std::string_view utf8) const override {
        int w = 0, h = 0;
        // A string_view need not end in a zero byte, which SDL_ttf needs, hence the copy.
        std::string text(utf8);
        if (text.empty() || TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    int ascent() const override { return TTF_FontAscent(font_); }
    int descent() const override { return TTF_FontDescent(font_); }
    int height() const override { return TTF_FontHeight(font_); }
    Image renderRun(std::string_view utf8) const override {
        std::string text(utf8);
        SDL_Surface* glyphs =
            text.empty() ? nullptr : TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) return {};
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(glyphs);
        if (!rgba) return {};
        Image image = Image::filled(rgba->w, rgba->h);
        // Copied row by row because a surface's pitch may be wider than its pixels.
        for (int y = 0; y < rgba->h; ++y) {
            std::memcpy(
                image.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(rgba->w) * 4);
        }
        SDL_FreeSurface(rgba);
        return image;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> file_; // SDL_ttf reads the face from these bytes (or its file)
    TTF_Font* font_;
};

bool startFontEngine(std::string* error) {
    // TTF_Init counts its calls, so it is skipped once the library is running.
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    if (error) *error = std::string("cannot start the font engine: ") + TTF_GetError();
    return false;
}

} // namespace

std::unique_ptr<FontFace> openFontFaceFile(const std::string& path, int pixelSize, std::string* error) {
    if (!startFontEngine(error)) return nullptr;
    SDL_RWops* source = SDL_RWFromFile(path.c_str(), "rb");
    if (!source) {
        if (error) *error = "unreadable";
        return nullptr;
    }
    // The face keeps the file open and reads the tables and glyphs it is asked for.
    TTF_Font* font = TTF_OpenFontRW(source, 1, pixelSize);
    // The stream needs no closing here: the 1 passed above makes SDL_ttf close it even on failure.
    if (!font) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    return std::make_unique<SdlFontFace>(nullptr, font);
}

std::unique_ptr<FontFace> openFontFace(std::shared_ptr<const std::vector<uint8_t>> file, int pixelSize,
                                       std::string* error) {
    if (!startFontEngine(error)) return nullptr;
    if (!file || file->empty()) {
        if (error) *error = "empty font file";
        return nullptr;
    }
    // The stream reads these bytes in place, without a copy.
    SDL_RWops* source = SDL_RWFromConstMem(file->data(), static_cast<int>(file->size()));
    TTF_Font* font = source ? TTF_OpenFontRW(source, 1, pixelSize) : nullptr;
    if (!font) {
        if (error) *error = TTF_GetError();
        return nullptr;
    }
    // Moving the pointer leaves the bytes where they are, and the face keeps them alive.
    return std::make_unique<SdlFontFace>(std::move(file), font);
}

} // namespace stage
