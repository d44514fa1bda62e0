// Font lookup: asset fonts first, then the game font, then the system's copy of it.
#include "stage/text/FontCache.h"

#include <SDL_ttf.h>

#include <map>
#include <tuple>
#include <utility>

#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"

#ifndef STAGE_LATIN_FONT
#define STAGE_LATIN_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

#ifndef STAGE_SYSTEM_FONT
#define STAGE_SYSTEM_FONT "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
#endif

namespace stage {
namespace {

constexpr const char* kGameFontAsset = "fonts/DroidSansFallback.ttf";
constexpr const char* kLatinFontAsset = "fonts/DejaVuSans.ttf";

bool fileExists(const std::string& path) {
    SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
    if (!f) return false;
    SDL_RWclose(f);
    return true;
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

std::string fontPathFor(const std::string& fontName) {
    const FileUtils& files = FileUtils::instance();
    if (!fontName.empty()) {
        if (endsWith(fontName, ".ttf") && files.assetExists(fontName)) return files.fullPath(fontName);
        std::string own = "fonts/" + fontName + ".ttf";
        if (files.assetExists(own)) return files.fullPath(own);
    }
    if (files.assetExists(kGameFontAsset)) return files.fullPath(kGameFontAsset);
    if (fileExists(STAGE_SYSTEM_FONT)) return STAGE_SYSTEM_FONT;
    return {};
}

namespace {

// Faces stay open for the whole run (a handful of sizes); never freed, so exit order is no concern.
TTF_Font* openFace(const std::string& path, int pixelSize) {
    static auto* faces = new std::map<std::pair<std::string, int>, TTF_Font*>();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logError(std::string("Label: cannot start the font engine: ") + TTF_GetError());
        return nullptr;
    }
    auto key = std::make_pair(path, pixelSize);
    auto it = faces->find(key);
    if (it != faces->end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        logError("Label: cannot open font \"" + path + "\": " + TTF_GetError());
        return nullptr;
    }
    faces->emplace(key, font);
    return font;
}

std::string latinFontPath() {
    const FileUtils& files = FileUtils::instance();
    if (files.assetExists(kLatinFontAsset)) return files.fullPath(kLatinFontAsset);
    if (fileExists(STAGE_LATIN_FONT)) return STAGE_LATIN_FONT;
    return {};
}

FontFaces lookUpFaces(const std::string& fontName, int pixelSize) {
    FontFaces faces;
    std::string path = fontPathFor(fontName);
    if (path.empty()) {
        logError("Label: no font for \"" + fontName + "\"");
        return faces;
    }
    faces.primary = openFace(path, pixelSize);
    std::string latin = latinFontPath();
    if (faces.primary && !latin.empty() && latin != path) faces.fallback = openFace(latin, pixelSize);
    return faces;
}

} // namespace

FontFaces facesFor(const std::string& fontName, int pixelSize) {
    // Labels ask on every change of their text; the files are looked up once per asset folder,
    // name and size (faces are never closed, so the pointers stay good).
    using Key = std::tuple<std::string, std::string, int>;
    static auto* known = new std::map<Key, FontFaces>();
    Key key{FileUtils::instance().assetRoot(), fontName, pixelSize};
    if (auto it = known->find(key); it != known->end()) return it->second;
    FontFaces faces = lookUpFaces(fontName, pixelSize);
    known->emplace(std::move(key), faces);
    return faces;
}

} // namespace stage
