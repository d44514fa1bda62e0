// Font lookup: asset fonts first, then the game font, then the system's copy of it.
#include "stage/text/FontCache.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"

#include <sys/stat.h>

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
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// A font file: an asset (read through the asset access) or a file of the system.
struct FontFile {
    std::string asset;
    std::string systemPath;
    bool empty() const { return asset.empty() && systemPath.empty(); }
    std::string key() const { return asset.empty() ? systemPath : FileUtils::instance().fullPath(asset); }
};

FontFile fontFileFor(const std::string& fontName) {
    const FileUtils& files = FileUtils::instance();
    if (!fontName.empty()) {
        if (endsWith(fontName, ".ttf") && files.assetExists(fontName)) return {fontName, {}};
        std::string own = "fonts/" + fontName + ".ttf";
        if (files.assetExists(own)) return {own, {}};
    }
    if (files.assetExists(kGameFontAsset)) return {kGameFontAsset, {}};
    if (fileExists(STAGE_SYSTEM_FONT)) return {{}, STAGE_SYSTEM_FONT};
    return {};
}

FontFile latinFontFile() {
    if (FileUtils::instance().assetExists(kLatinFontAsset)) return {kLatinFontAsset, {}};
    if (fileExists(STAGE_LATIN_FONT)) return {{}, STAGE_LATIN_FONT};
    return {};
}

// Faces stay open for the whole run (a handful of sizes); never freed, so exit order is no concern.
// A font file on disk is read by each face as it needs it; one from an asset source (the phone's
// packaged assets) is read once and its bytes shared by its sizes.
const FontFace* openFace(const FontFile& file, int pixelSize) {
    static auto* files = new std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>();
    static auto* faces = new std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>>();
    const std::string key = file.key();
    auto found = faces->find({key, pixelSize});
    if (found != faces->end()) return found->second.get();
    std::string error;
    std::unique_ptr<FontFace> face;
    if (file.asset.empty() || !FileUtils::instance().hasAssetSource()) {
        // A file on disk: the face reads what it needs from it.
        face = openFontFaceFile(file.asset.empty() ? file.systemPath : key, pixelSize, &error);
        if (!face) {
            logError("Label: cannot open font \"" + key + "\": " + error);
            return nullptr;
        }
        return faces->emplace(std::make_pair(key, pixelSize), std::move(face)).first->second.get();
    }
    std::shared_ptr<const std::vector<uint8_t>>& bytes = (*files)[key];
    if (!bytes) {
        std::optional<std::vector<uint8_t>> read = FileUtils::instance().readAsset(file.asset);
        if (!read) {
            logError("Label: cannot open font \"" + key + "\": unreadable");
            files->erase(key);
            return nullptr;
        }
        bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*read));
    }
    face = openFontFace(bytes, pixelSize, &error);
    if (!face) {
        logError("Label: cannot open font \"" + key + "\": " + error);
        return nullptr;
    }
    return faces->emplace(std::make_pair(key, pixelSize), std::move(face)).first->second.get();
}

FontFaces lookUpFaces(const std::string& fontName, int pixelSize) {
    FontFaces faces;
    FontFile file = fontFileFor(fontName);
    if (file.empty()) {
        logError("Label: no font for \"" + fontName + "\"");
        return faces;
    }
    faces.primary = openFace(file, pixelSize);
    FontFile latin = latinFontFile();
    if (faces.primary && !latin.empty() && latin.key() != file.key()) faces.fallback = openFace(latin, pixelSize);
    return faces;
}

} // namespace

std::string fontPathFor(const std::string& fontName) { return fontFileFor(fontName).key(); }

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
