// The fight scene: building, the step-by-step replay, the two buttons and the end.
#include "scenes/fight/FightLayer.h"

#include "data/GameData.h"
#include "scenes/fight/BaseAct.h"
#include "scenes/fight/FightPictures.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/fight/FighterArt.h"
#include "scenes/fight/FighterLook.h"
#include "scenes/fight/IFighter.h"
#include "shell/App.h"
#include "shell/layers/MaskLayer.h"
#include "shell/sound/SoundCache.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/base/Random.h"
#include "stage/node/Director.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
constexpr const char* kFightMusic = "Sound/FightBackgroundMusic.ogg";
constexpr const char* kMenuMusic = "Sound/BackgroundMusic.ogg";
constexpr float kStartDelay = 0.5f;
constexpr float kEndDelay = 1.0f;
constexpr float kFastSpeed = 0.3f;
// Every picture of a fight lies under this folder; they are let go when the last fight ends.
constexpr const char* kFightFolder = "fight/";

// Fight layers alive: a fight's pictures stay while any fight still shows them.
int liveFights = 0;


// A picture button of one sheet frame ("wenhao.png" when the frame is missing).
stage::MenuItemSprite* pictureButton(const char* frame, int tag, stage::Ref* target, stage::MenuHandler handler) {
    stage::Sprite* picture = frameSpriteOrPlaceholder(frame);
    if (!picture) return nullptr;
    stage::MenuItemSprite* item = stage::MenuItemSprite::create(picture, picture, target, handler);
    item->setTag(tag);
    return item;
}

void addLabel(stage::Node* parent, const char* text, stage::Vec2 at) {
    if (stage::Label* label = stage::Label::create(text, kGameFont, winSize().width / 23)) {
        label->setPosition(at);
        parent->addChild(label);
    }
}
} // namespace

// ---- Life --------------------------------------------------------------------------------------

FightLayer* FightLayer::create() { return stage::createObject<FightLayer>(); }

bool FightLayer::init() {
    if (!BaseLayer::init()) return false;
    SoundCache::sharedSoundCache()->playMusic(kFightMusic);
    ended = false;
    ++liveFights;
    App::appLog("all init finish, start fight");
    return true;
}

FightLayer::~FightLayer() {
    App::appLog("end fight");
    SoundCache::sharedSoundCache()->playMusic(kMenuMusic);
    releaseFightData();
    // The fight's sheets and pictures are large and the next fight may need others: they go
    // with the last fight (its own sprites keep theirs until they follow it). Freeing them all
    // in this frame would stall it, so they are let go of over the next frames.
    if (--liveFights == 0) {
        std::vector<stage::RefPtr<stage::Texture>> pictures =
            stage::TextureCache::instance().texturesUnder(kFightFolder);
        // A fight left early: what is still being decoded for it is not wanted any more.
        for (const stage::RefPtr<stage::Texture>& picture : pictures)
            stage::PictureLoader::instance().cancel(picture.get());
        stage::SpriteFrameCache::instance().removeSheetsUnder(kFightFolder);
        stage::TextureCache::instance().removeUnder(kFightFolder);
        stage::Texture::releaseOverFrames(std::move(pictures));
        BringBackHubSheets();
    }
}

void FightLayer::releaseFightData() {
    // The impact timers call into the actions: they go first, so none can fire into a freed one.
    std::vector<stage::Node*> timers;
    for (stage::Node* child : children()) {
        if (child->tag() == kImpactTimerTag) timers.push_back(child);
    }
    for (stage::Node* timer : timers) {
        timer->stopAllActions();
        removeChild(timer, true);
    }
    actions.clear();
    fighters.clear();
}

// ---- Building ----------------------------------------------------------------------------------

void FightLayer::startFight(std::string text) {
    // The pictures are on their way from now on: the frame that builds the scene does not draw
    // it, so that neither this frame nor the next waits for them (see visit).
    firstDrawnFrame = stage::Director::instance().frameCount() + 2;
    // The fight is the session's peak of memory: pictures of the screens gone (the entry's and
    // the hub's backgrounds) are not kept beside its sheets; they are loaded again when wanted.
    stage::TextureCache::instance().removeUnused();
    LetGoOfHubSheets();
    LetGoOfIdleUploadMemory();
    loadGameResource(text);
    preloadSheets();
    scheduleOnce(stage::timerHandler(&FightLayer::startFightTimer), kStartDelay);
}

// ---- Preloading --------------------------------------------------------------------------------

std::vector<std::string> FightLayer::sheetsOfFight(const std::vector<VideoInfo>& messages) {
    std::vector<std::string> sheets;
    auto add = [&](const char* sheet) {
        if (sheet && std::find(sheets.begin(), sheets.end(), sheet) == sheets.end()) sheets.push_back(sheet);
    };
    auto addWeapon = [&](const WeaponArt& art) {
        add(art.teleportSheet);
        add(art.hurtSheet);
        for (const FightAnimation* a : {&art.dodge, &art.revive, &art.melee, &art.ranged, &art.toss}) add(a->sheet);
    };
    // Empty hands: stand, teleport, punch, hurt, dodge, play dead, fall.
    addWeapon(WeaponArtFor(0));
    add(kPunchArt.sheet);
    add(kDeathArt.sheet);
    for (const VideoInfo& m : messages) {
        if (m.kind == kTageventWeaponAtk && IsKnownWeapon(m.value)) addWeapon(WeaponArtFor(WeaponRow(m.value)));
        if (m.kind != kTageventSkillAtk) continue;
        if (m.value == kSkill27)
            add(kSkill27StrikeArt.sheet);
        else if (const SkillArt* skill = SkillArtFor(m.value))
            add(skill->strike.sheet);
    }
    return sheets;
}

void FightLayer::preloadSheets() {
    preloadedSheets = sheetsOfFight(Singleton<GameData>::getInstance()->getVideoInfo());
    // A sheet is held twice from its decoding until its upload is complete (the decoded pixels
    // and the renderer's copy). The largest goes first, while the fight holds little else: held
    // twice later, beside every other sheet of the fight, it would set the session's peak of
    // memory. The pictures' sizes come from their files' headers.
    std::vector<std::pair<size_t, std::string>> bySize;
    for (const std::string& sheet : preloadedSheets) {
        const stage::Texture* picture = stage::TextureCache::instance().deferredTextureForFile(sheet + ".png");
        bySize.emplace_back(picture ? static_cast<size_t>(picture->width()) * picture->height() : 0, sheet);
    }
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    sheetsToAsk.clear();
    for (auto& [pixels, sheet] : bySize) sheetsToAsk.push_back(std::move(sheet));
    sheetsAsked = 0;
    askForMorePictures();
}

bool FightLayer::askForNextSheet() {
    if (sheetsAsked >= sheetsToAsk.size()) return false;
    const std::string& sheet = sheetsToAsk[sheetsAsked++];
    // Reads the frame list and the picture's size only; the pixels come from the loader.
    stage::SpriteFrameCache& frames = stage::SpriteFrameCache::instance();
    if (!frames.addSpriteFramesWithFile(sheet + ".plist", sheet + ".png")) return true;
    if (stage::Texture* texture = frames.sheetTexture(sheet + ".plist")) {
        stage::PictureLoader::instance().load(texture);
        toUpload.emplace_back(texture);
    }
    return true;
}

void FightLayer::askForMorePictures() {
    // A few at a time: decoded pixels wait for their upload beside the renderer's copy, so the
    // loader is kept only a little ahead of the uploads; and the frame lists are read as their
    // sheets' turn comes, spread over the frames of the wait.
    constexpr size_t kInFlight = 3;
    while (toUpload.size() < kInFlight && askForNextSheet()) {}
}

void FightLayer::finishPreload() {
    while (askForNextSheet()) {}
    stage::PictureLoader::instance().finish();
}

void FightLayer::visit(stage::Renderer& renderer, const stage::DrawContext& parent) {
    // The director counts a frame before drawing it, so the frame that built the scene draws at
    // firstDrawnFrame - 1: it shows the screen beneath once more, while the first pictures are
    // decoded off the main thread (what has arrived is uploaded all the same).
    if (stage::Director::instance().frameCount() < firstDrawnFrame) {
        uploadArrivedPictures(renderer);
        return;
    }
    BaseLayer::visit(renderer, parent);
}

bool FightLayer::coversScreen() const {
    if (stage::Director::instance().frameCount() < firstDrawnFrame || !isVisible() || opacity() < 255) return false;
    // Once the background can be drawn without waiting for its decoding.
    const stage::Sprite* picture = backgroundPicture.get();
    return picture && picture->texture() && picture->texture()->isResident() && picture->paintsWholeScreen();
}

void FightLayer::draw(stage::Renderer& renderer, const stage::DrawContext& context) {
    BaseLayer::draw(renderer, context);
    uploadArrivedPictures(renderer);
}

void FightLayer::uploadArrivedPictures(stage::Renderer& renderer) {
    // As much a frame as the renderer takes, of the sheets whose pixels have arrived, in the
    // order asked; what is still on its way waits for a later frame.
    UploadArrivedPictures(renderer, toUpload);
    askForMorePictures();
}

void FightLayer::loadGameResource(std::string) {
    MaskLayer* mask = MaskLayer::create();
    addChild(mask);

    const char* background =
        stage::Random::shared().below(2) ? "fight/fightBackground1.jpg" : "fight/fightBackground2.jpg";
    if (stage::Sprite* picture = FightPictureSprite(background)) {
        // The first picture drawn: uploaded ahead of the sheets.
        toUpload.emplace(toUpload.begin(), picture->texture());
        picture->setPosition(winSize().width / 2, winSize().height / 2);
        addChild(picture, 0);
        backgroundPicture.reset(picture);
        // The (opaque) background covers the whole screen over the mask: the mask keeps the
        // touches from the screen beneath but need not be drawn, a full-screen blend each frame.
        if (mask && picture->paintsWholeScreen()) mask->setOpacity(0);
    }

    const FightingInfo info = Singleton<GameData>::getInstance()->getFightingInfo();
    getHeadSprite({110, 730}, info.leftName, info.leftLevel, info.leftHead, false);
    getHeadSprite({370, 730}, info.rightName, info.rightLevel, info.rightHead, true);
    addButtons();
    loadFightData(nullptr);
}

void FightLayer::addButtons() {
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    if (Singleton<GameData>::getInstance()->getSource() != kFightSourceTower) {
        if (stage::MenuItemSprite* skip = pictureButton("tiaoguozhangdou.png", kSkipTag, this,
                                                        stage::menuHandler(&FightLayer::menuCloseCallback))) {
            skip->setPosition(winSize().width - 100, 50);
            menu->addItem(skip);
        }
    }
    if (stage::MenuItemSprite* speed =
            pictureButton("zhandoujiasu01.png", kSpeedTag, this, stage::menuHandler(&FightLayer::menuCloseCallback))) {
        speed->setPosition(240, 50);
        speedSprite = static_cast<stage::Sprite*>(speed->normalImage());
        menu->addItem(speed);
    }
    addChild(menu);
}

stage::Node* FightLayer::getHeadSprite(stage::Vec2 point, const std::string& name, int level, int head, bool flipped) {
    const float side = flipped ? -1.0f : 1.0f;
    auto at = [&](float dx, float dy) { return stage::Vec2(point.x + side * dx, point.y + dy); };
    stage::Sprite* panel = frameSpriteOrNull("fightheadBg.png");
    if (panel) {
        panel->setPosition(point);
        panel->setFlipX(flipped);
        addChild(panel);
    }
    // The head number comes from the server: a head without a picture is left out.
    if (stage::Sprite* face = frameSpriteOrNull(frameNameWithNumber("touxiang%02d.png", head + 1))) {
        face->setPosition(at(-69, 15));
        addChild(face);
    }
    if (stage::Sprite* badge = frameSpriteOrNull("fightLV.png")) {
        badge->setPosition(at(-36, -30));
        addChild(badge);
    }
    // Drawn twice, a point apart, for a bolder name.
    addLabel(this, name.c_str(), at(32, 22));
    addLabel(this, name.c_str(), at(33, 22));
    char levelText[16];
    std::snprintf(levelText, sizeof levelText, "%d", level);
    addLabel(this, levelText, at(-70, -30));
    addLabel(this, levelText, at(-71, -30));
    addLabel(this, levelText, at(-70, -30));
    return panel;
}

void FightLayer::loadFightData(ReadBuffer*) {
    releaseFightData();
    IFighter::m_jiasu = 1.0f;
    GameData* data = Singleton<GameData>::getInstance();
    const FightingInfo info = data->getFightingInfo();
    fighters[0] = stage::makeRef<IFighter>(0, info.leftLife, 0, true, this);
    fighters[1] = stage::makeRef<IFighter>(1, info.rightLife, 1, false, this);
    DressFighters(info, fighters[0].get(), fighters[1].get());
    for (const VideoInfo& video : data->getVideoInfo()) {
        auto msg = std::make_unique<msgObject>(video);
        App::appLog("%d", msg->step);
        IFighter* fighter = fighters[msg->leftSide ? 0 : 1].get();
        actions.push_back(stage::makeRef<BaseAct>(msg.release(), fighter));
    }
    nextIndex = 0;
    ended = false;
}

// ---- Replay ------------------------------------------------------------------------------------

IFighter* FightLayer::getFightSoldier(int id) {
    auto it = fighters.find(id);
    return it == fighters.end() ? nullptr : it->second.get();
}

void FightLayer::startFightTimer(float) {
    finishPreload();
    scheduleUpdate();
}

void FightLayer::update(float dt) {
    if (ended) {
        unscheduleUpdate();
        schedule(stage::timerHandler(&FightLayer::endFightTimer), kEndDelay);
        return;
    }
    size_t idle = 0;
    for (auto& [key, fighter] : fighters) {
        if (fighter->finishAction())
            ++idle;
        else
            fighter->update(dt);
    }
    if (idle != fighters.size()) return;
    if (nextIndex == static_cast<int>(actions.size())) {
        ended = true;
        return;
    }
    nextSoldiersAction(&actions);
}

void FightLayer::nextSoldiersAction(std::vector<stage::RefPtr<BaseAct>>* list) {
    const size_t first = static_cast<size_t>(nextIndex);
    if (first >= list->size()) return;
    const int step = (*list)[first]->getMsg()->step;
    size_t end = first;
    while (end < list->size() && (*list)[end]->getMsg()->step == step) ++end;
    nextIndex = static_cast<int>(end);
    for (size_t i = first; i < end; ++i) {
        BaseAct* act = (*list)[i].get();
        act->getFighter()->addActionMsg(act);
        act->getFighter()->triggStartMsg();
    }
}

void FightLayer::endFightTimer(float) {
    unschedule(stage::timerHandler(&FightLayer::endFightTimer));
    finishFight();
}

// ---- Buttons and the end -----------------------------------------------------------------------

void FightLayer::menuCloseCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kSkipTag) {
        if (!ended) unscheduleUpdate();
        finishFight();
    } else if (item->tag() == kSpeedTag) {
        const bool normal = IFighter::m_jiasu == 1.0f;
        if (speedSprite) {
            speedSprite->setFrameByName(normal ? "zhandoujiasu02.png" : "zhandoujiasu01.png");
            // Over the button's whole rectangle from its lower-left corner, whatever the picture's size.
            speedSprite->setAnchorPoint(stage::Vec2(0, 0));
            speedSprite->setPosition(0, 0);
        }
        IFighter::m_jiasu = normal ? kFastSpeed : 1.0f;
    }
}

bool FightLayer::hasSettlement(FightSource source) {
    switch (source) {
    case kFightSourceChallenge:
    case kFightSourceNearUser:
    case kFightSourceBoss:
    case kFightSourceFriendChallenge:
    case kFightSourceRank:
    case kFightSourceChat:
    case kFightSourceWuLin: return true;
    default: return false;
    }
}

void FightLayer::finishFight() {
    // Skip and the end timer can meet in one frame: the fight ends once.
    if (finishing) return;
    finishing = true;
    unschedule(stage::timerHandler(&FightLayer::endFightTimer));
    stage::Node* requester = parent();
    if (requester && hasSettlement(Singleton<GameData>::getInstance()->getSource())) {
        if (FightSettlementLayer* settlement = FightSettlementLayer::create()) {
            requester->addChild(settlement, kOverlayZOrder);
        }
    }
    // Kept alive to the end of the frame: the caller (a timer or a button) is still running.
    retain();
    autorelease();
    removeFromParent(true);
}
