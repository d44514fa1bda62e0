// The fight's pictures, sized from their headers and decoded by the picture loader.
#include "scenes/fight/FightPictures.h"

#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/PictureLoader.h"

#include <vector>

namespace {

// The folder of the hub's pictures.
constexpr const char* kHubFolder = "main/";
// A sheet drawn within this many frames before the fight starts is still shown by the screen
// beneath it.
constexpr unsigned long kShownWithinFrames = 2;

// The hub's sheets let go by the fight, until they are resident again.
std::vector<stage::RefPtr<stage::Texture>>& heldBack() {
    static auto* sheets = new std::vector<stage::RefPtr<stage::Texture>>();
    return *sheets;
}

} // namespace

stage::Texture* LoadFightPicture(const std::string& file) {
    stage::Texture* texture = stage::TextureCache::instance().deferredTextureForFile(file);
    // Ignored for a picture that is resident or on its way already.
    if (texture) stage::PictureLoader::instance().load(texture);
    return texture;
}

stage::Sprite* FightPictureSprite(const std::string& file) {
    stage::Texture* texture = LoadFightPicture(file);
    if (!texture) {
        stage::logError("Sprite: no picture \"" + file + "\"");
        return nullptr;
    }
    return stage::Sprite::createWithTexture(texture);
}

void LetGoOfHubSheets() {
    std::vector<stage::RefPtr<stage::Texture>>& sheets = heldBack();
    // A decoding asked for at the end of an earlier fight is not wanted during this one.
    for (const stage::RefPtr<stage::Texture>& sheet : sheets) stage::PictureLoader::instance().cancel(sheet.get());
    sheets.clear();
    const unsigned long now = stage::Director::instance().frameCount();
    for (const stage::RefPtr<stage::Texture>& sheet : stage::TextureCache::instance().texturesUnder(kHubFolder)) {
        if (!sheet->fromAsset() || !sheet->isResident()) continue;
        if (sheet->lastDrawnFrame() != 0 && sheet->lastDrawnFrame() + kShownWithinFrames >= now) continue;
        sheet->unload();
        sheets.push_back(sheet);
    }
}

void LetGoOfIdleUploadMemory() {
    for (const stage::RefPtr<stage::Texture>& picture : stage::TextureCache::instance().texturesUnder("")) {
        if (picture->lastDrawnFrame() == 0 && picture->hasUploadMemory()) (void)picture->takeUploadMemory();
    }
}

void BringBackHubSheets() {
    for (const stage::RefPtr<stage::Texture>& sheet : heldBack()) stage::PictureLoader::instance().load(sheet.get());
}

void UploadHubSheets(stage::Renderer& renderer) {
    std::vector<stage::RefPtr<stage::Texture>>& sheets = heldBack();
    for (auto it = sheets.begin(); it != sheets.end();) {
        if (!(*it)->hasPixels()) {
            // Drawn (and so uploaded) already, or still being decoded.
            if ((*it)->isResident())
                it = sheets.erase(it);
            else
                ++it;
            continue;
        }
        if (!renderer.prepareTexture(it->get())) break;
        it = sheets.erase(it);
    }
}
