// The fight's pictures, sized from their headers and decoded by the picture loader.
#include "scenes/fight/FightPictures.h"

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Director.h"
#include "stage/render/PictureLoader.h"

#include <algorithm>
#include <vector>

namespace {

// The folder of the hub's pictures.
constexpr const char* kHubFolder = "main/";
// A sheet drawn within this many frames before the fight starts is still shown by the screen
// beneath it.
constexpr unsigned long kShownWithinFrames = 2;

// A hub sheet chosen to be let go, with the frame it had last been drawn in then.
struct ChosenSheet {
    stage::RefPtr<stage::Texture> sheet;
    unsigned long drawnBefore = 0;
};

// The hub's sheets a fight lets go of: those chosen as it starts and not yet let go (one a frame:
// freeing a sheet's upload takes up to a millisecond or two), then those let go, until they are
// resident again.
struct HubSheets {
    std::vector<ChosenSheet> toLetGo;
    std::vector<stage::RefPtr<stage::Texture>> letGo;
    unsigned long round = 0; // of letting go: a task of an earlier round stops
};
HubSheets& hubSheets() {
    static auto* sheets = new HubSheets();
    return *sheets;
}

bool shownLately(const stage::Texture& sheet) {
    return sheet.lastDrawnFrame() != 0 &&
           sheet.lastDrawnFrame() + kShownWithinFrames >= stage::Director::instance().frameCount();
}

// Lets go of the next chosen sheet, at the start of a frame, and asks for the next frame.
void letGoOfNext(unsigned long round) {
    HubSheets& hub = hubSheets();
    if (round != hub.round || hub.toLetGo.empty()) return;
    ChosenSheet chosen = std::move(hub.toLetGo.front());
    hub.toLetGo.erase(hub.toLetGo.begin());
    stage::RefPtr<stage::Texture> sheet = std::move(chosen.sheet);
    // One drawn since it was chosen is kept: the screen beneath showed it in the frame that built
    // the fight (it is not drawn under the fight after that), or the fight shows it.
    if (sheet->isResident() && sheet->lastDrawnFrame() == chosen.drawnBefore) {
        sheet->unload();
        hub.letGo.push_back(std::move(sheet));
    }
    if (!hub.toLetGo.empty()) stage::MainQueue::instance().post([round] { letGoOfNext(round); });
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
    HubSheets& hub = hubSheets();
    // A decoding asked for at the end of an earlier fight is not wanted during this one; a sheet
    // still let go then is brought back at the end of this one.
    std::vector<stage::RefPtr<stage::Texture>> stillGone;
    for (stage::RefPtr<stage::Texture>& sheet : hub.letGo) {
        stage::PictureLoader::instance().cancel(sheet.get());
        if (!sheet->isResident()) stillGone.push_back(std::move(sheet));
    }
    hub.letGo = std::move(stillGone);
    hub.toLetGo.clear();
    for (const stage::RefPtr<stage::Texture>& sheet : stage::TextureCache::instance().texturesUnder(kHubFolder)) {
        if (sheet->fromAsset() && sheet->isResident() && !shownLately(*sheet))
            hub.toLetGo.push_back({sheet, sheet->lastDrawnFrame()});
    }
    // The largest first, from the next frame on (the fight is built in this one).
    std::sort(hub.toLetGo.begin(), hub.toLetGo.end(), [](const ChosenSheet& a, const ChosenSheet& b) {
        return static_cast<size_t>(a.sheet->width()) * a.sheet->height() >
               static_cast<size_t>(b.sheet->width()) * b.sheet->height();
    });
    const unsigned long round = ++hub.round;
    if (!hub.toLetGo.empty()) stage::MainQueue::instance().post([round] { letGoOfNext(round); });
}

void LetGoOfIdleUploadMemory() {
    for (const stage::RefPtr<stage::Texture>& picture : stage::TextureCache::instance().texturesUnder("")) {
        if (picture->lastDrawnFrame() == 0 && picture->hasUploadMemory()) (void)picture->takeUploadMemory();
    }
}

void BringBackHubSheets() {
    HubSheets& hub = hubSheets();
    // Those the fight did not get to let go of stay.
    hub.toLetGo.clear();
    ++hub.round;
    for (const stage::RefPtr<stage::Texture>& sheet : hub.letGo) stage::PictureLoader::instance().load(sheet.get());
}

void UploadArrivedPictures(stage::Renderer& renderer, std::vector<stage::RefPtr<stage::Texture>>& pictures) {
    for (auto it = pictures.begin(); it != pictures.end();) {
        if (!(*it)->hasPixels()) {
            // Drawn (and so uploaded) already, or still being decoded.
            if ((*it)->isResident())
                it = pictures.erase(it);
            else
                ++it;
            continue;
        }
        if (!renderer.prepareTexture(it->get())) break;
        it = pictures.erase(it);
    }
}

void UploadHubSheets(stage::Renderer& renderer) { UploadArrivedPictures(renderer, hubSheets().letGo); }
