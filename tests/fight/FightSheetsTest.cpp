// The fight's pictures: none is decoded in the frame that builds the fight, which draws nothing of
// it; the sheets its messages need are decoded during the wait before the first step, and every
// sheet and picture of the fight is let go when it ends, or when it is left before they arrived.
#include "FightSceneSupport.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using fighttest::FightSceneTest;

ScriptMessage Msg(int step, int kind, bool left, int sub = 0, int value = 0) {
    return ScriptMessage{step, kind, left ? 1 : 0, sub, value};
}

// A left fighter who takes up the small knife (weapon 2), strikes with it and then casts fire rain
// (skill 6); the right one is hurt each time.
ScriptContent KnifeAndFireRain() {
    ScriptContent content;
    content.messages = {Msg(0, kTageventWeaponAtk, true, 0, 2), Msg(0, kTageventHurt, false, 0, 30),
                        Msg(1, kTageventSkillAtk, true, 0, 6), Msg(1, kTageventHurt, false, 0, 40)};
    return content;
}

class FightSheetsTest : public FightSceneTest {
protected:
    // Every sheet `sheets` names as a file: a 16 x 16 picture with one frame that no animation uses.
    void writeSheets(const std::vector<std::string>& sheets) {
        const std::string root = stage::FileUtils::instance().assetRoot();
        for (const std::string& sheet : sheets) {
            const std::filesystem::path base = std::filesystem::path(root) / sheet;
            std::filesystem::create_directories(base.parent_path());
            std::ofstream(base.string() + ".plist")
                << "stage-sheet 1\nframe " << base.filename().string() << "-probe.png 0 0 16 16\n";
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 90, 200, 255));
            IMG_SavePNG(s, (base.string() + ".png").c_str());
            SDL_FreeSurface(s);
        }
    }
    static stage::Texture* sheetPicture(const std::string& sheet) {
        return stage::SpriteFrameCache::instance().sheetTexture(sheet + ".plist");
    }
    // The picture of the fight's background sprite, or null.
    static stage::Texture* backgroundOf(FightLayer* fight) {
        for (stage::Node* child : fight->children()) {
            auto* sprite = dynamic_cast<stage::Sprite*>(child);
            if (sprite && sprite->texture() && sprite->texture()->name().rfind("fight/fightBackground", 0) == 0)
                return sprite->texture();
        }
        return nullptr;
    }
    // Pixels of the canvas in a row across the screen, below the head panels and over the fighters.
    static std::vector<stage::Color4B> rowOf(const stage::OffscreenCanvas& canvas) {
        std::vector<stage::Color4B> row;
        for (int x = 0; x < canvas.width(); x += 7) row.push_back(canvas.pixel(x, 600));
        return row;
    }
};

TEST_F(FightSheetsTest, TheBuildingFrameDecodesAndDrawsNothingOfTheFightWhichShowsFromTheNext) {
    stage::OffscreenCanvas canvas;
    ASSERT_TRUE(canvas.valid());
    decode(KnifeAndFireRain(), kFightSourceFriend);
    writeSheets(FightLayer::sheetsOfFight(data()->getVideoInfo()));
    FightLayer* fight = startFight();
    std::vector<stage::Texture*> pictures{backgroundOf(fight), sheetPicture("fight/shunyi/shunyi_shunyi")};
    for (const char* name :
         {"fight/xiaoguo/lifebar.png", "fight/xiaoguo/atkcomlifeshuzi.png", "fight/xiaoguo/atkcritlifeshuzi.png",
          "fight/xiaoguo/fightxiaoguo1.png", "fight/xiaoguo/fightxiaoguo10.png"}) {
        pictures.push_back(stage::TextureCache::instance().find(name));
    }
    for (stage::Texture* picture : pictures) {
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->hasPixels()) << picture->name() << " was decoded while the fight was built";
        EXPECT_GT(picture->width(), 0) << picture->name() << " is sized from its file all the same";
    }

    // The frame in which the fight was built shows the screen beneath (nothing, here) ...
    frames(1);
    canvas.render(stage::Director::instance());
    for (const stage::Color4B& c : rowOf(canvas)) ASSERT_EQ(c, (stage::Color4B{0, 0, 0, 255}));
    // ... and the next the fight, whatever has arrived from the loader by then: a picture still on
    // its way is decoded when drawn, so the frame is the one drawn with every picture resident.
    frames(1);
    canvas.render(stage::Director::instance());
    const std::vector<stage::Color4B> shown = rowOf(canvas);
    EXPECT_EQ(shown.front(), (stage::Color4B{200, 60, 60, 255})) << "the stand-in background";
    stage::PictureLoader::instance().finish();
    canvas.render(stage::Director::instance());
    EXPECT_EQ(rowOf(canvas), shown);
}

// The screen beneath a fight that covers the whole screen is not drawn from the fight's first
// drawn frame to its end, nor under the settlement's parchment, and no pixel of those frames
// differs from drawing every node.
TEST_F(FightSheetsTest, AFightOverTheWholeScreenIsDrawnWithoutTheScreenBeneath) {
    // A node of the screen beneath that counts its draws.
    class Beneath : public stage::Node {
    public:
        void draw(stage::Renderer&, const stage::DrawContext&) override { ++draws; }
        int draws = 0;
    };
    stage::OffscreenCanvas canvas, everything;
    ASSERT_TRUE(canvas.valid() && everything.valid());
    auto* beneath = stage::createObject<Beneath>();
    requester->addChild(beneath);
    stage::Sprite* icon = stage::Sprite::createWithFrameName("kuang.png");
    ASSERT_NE(icon, nullptr);
    icon->setPosition(240, 600);
    requester->addChild(icon);
    // A frame drawn by the director, and the same frame with every node drawn; true when the two
    // have the same pixels.
    auto drawnFrame = [&] {
        frames(1);
        canvas.render(stage::Director::instance());
        everything.renderTree(*scene);
        const SDL_Surface* a = canvas.surface();
        const SDL_Surface* b = everything.surface();
        return a->pitch == b->pitch && std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
    };

    // The settlement's parchment: an opaque frame of a sheet, stretched over the whole screen,
    // its sheet decoded (as the screens before it have drawn it).
    const std::string root = stage::FileUtils::instance().assetRoot();
    std::ofstream(root + "/parchment.plist") << "stage-sheet 1\nframe background.png 0 0 24 40\n";
    SDL_Surface* paper = SDL_CreateRGBSurfaceWithFormat(0, 32, 40, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(paper, nullptr, SDL_MapRGBA(paper->format, 230, 210, 160, 255));
    const SDL_Rect clear{24, 0, 8, 40}; // a sheet's other frames may be transparent
    SDL_FillRect(paper, &clear, SDL_MapRGBA(paper->format, 0, 0, 0, 0));
    IMG_SavePNG(paper, (root + "/parchment.png").c_str());
    SDL_FreeSurface(paper);
    ASSERT_TRUE(stage::SpriteFrameCache::instance().addSpriteFramesWithFile("parchment.plist", "parchment.png"));
    (void)sheetPicture("parchment")->image();

    decode(KnifeAndFireRain(), kFightSourceChallenge);
    writeSheets(FightLayer::sheetsOfFight(data()->getVideoInfo()));
    stage::WeakRef<FightLayer> fight(startFight());
    // The pictures arrive at once: a frame whose background is still being decoded shows what
    // lies beneath it until the background is drawn. The building frame shows the screen beneath
    // once more all the same.
    stage::PictureLoader::instance().finish();
    int drawn = beneath->draws;
    ASSERT_TRUE(drawnFrame());
    EXPECT_EQ(beneath->draws, drawn + 2) << "drawn by both canvases";
    int frameCount = 0;
    while (fight && frameCount < 60 * 60) {
        drawn = beneath->draws;
        ASSERT_TRUE(drawnFrame()) << "frame " << frameCount << " of the fight";
        if (fight) {
            ASSERT_EQ(beneath->draws, drawn + 1) << "drawn beneath the fight in frame " << frameCount;
        }
        ++frameCount;
    }
    ASSERT_FALSE(fight) << "the fight did not end";
    ASSERT_NE(overlay<FightSettlementLayer>(), nullptr);
    for (int i = 0; i < 10; ++i) {
        drawn = beneath->draws;
        ASSERT_TRUE(drawnFrame()) << "frame " << i << " of the settlement";
        EXPECT_EQ(beneath->draws, drawn + 1) << "drawn beneath the settlement in its frame " << i;
    }
    // Closed, it uncovers the screen.
    overlay<FightSettlementLayer>()->removeFromParent();
    drawn = beneath->draws;
    ASSERT_TRUE(drawnFrame());
    EXPECT_EQ(beneath->draws, drawn + 2);
}

// Left in the frame that built it, in the frame after, and in the middle of the wait: the decoding
// it asked for is taken back or dropped, and every picture and sheet of it goes.
TEST_F(FightSheetsTest, AFightLeftBeforeItsPicturesArrivedLeavesNothingBehind) {
    for (int framesBeforeLeaving : {0, 1, 10}) {
        SCOPED_TRACE(framesBeforeLeaving);
        const size_t livePictures = stage::Texture::liveCount();
        decode(KnifeAndFireRain(), kFightSourceFriend);
        writeSheets(FightLayer::sheetsOfFight(data()->getVideoInfo()));
        stage::WeakRef<FightLayer> fight(startFight());
        stage::WeakRef<stage::Texture> background(backgroundOf(fight.get()));
        stage::WeakRef<stage::Texture> stand(sheetPicture("fight/shunyi/shunyi_shunyi"));
        ASSERT_TRUE(background);
        ASSERT_TRUE(stand);
        frames(framesBeforeLeaving);
        ASSERT_TRUE(fight);
        fight.get()->removeFromParent(true);
        ASSERT_GT(secondsUntil([&] { return !fight; }, 1), 0);
        EXPECT_EQ(stage::PictureLoader::instance().pending(), 0u) << "the loader still decodes for it";
        // Pixels already on their way arrive at the start of a frame and find nobody waiting.
        ASSERT_GT(secondsUntil([] { return stage::Texture::releasingCount() == 0; }, 2), 0);
        frames(2);
        EXPECT_FALSE(background);
        EXPECT_FALSE(stand);
        EXPECT_TRUE(stage::TextureCache::instance().texturesUnder("fight/").empty());
        EXPECT_EQ(sheetPicture("fight/shunyi/shunyi_shunyi"), nullptr);
        EXPECT_EQ(stage::Texture::liveCount(), livePictures);
    }
}

TEST_F(FightSheetsTest, TheSheetsOfTheFightAreResidentBeforeItsFirstStep) {
    decode(KnifeAndFireRain(), kFightSourceFriend);
    const std::vector<std::string> sheets = FightLayer::sheetsOfFight(data()->getVideoInfo());
    auto has = [&](const char* sheet) { return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end(); };
    EXPECT_TRUE(has("fight/shunyi/shunyi_shunyi")) << "the stand pose with empty hands";
    EXPECT_TRUE(has("fight/comAtk/chuquan"));
    EXPECT_TRUE(has("fight/xiaodaosy/shunyi_xiaodao")) << "the knife in hand";
    EXPECT_TRUE(has("fight/xiaodaoj/xiaodaojin"));
    EXPECT_TRUE(has("fight/throwxiaodao/reng_rengxiaodao"));
    EXPECT_TRUE(has("fight/jinenghuoyu/jineng_huoyu")) << "the skill cast";
    EXPECT_FALSE(has("fight/dadaoj/dadaojin")) << "a weapon nobody takes up";
    EXPECT_FALSE(has("fight/jinengwuying/jineng_wuying")) << "a skill nobody casts";
    writeSheets(sheets);

    FightLayer* fight = startFight();
    ASSERT_EQ(fight->getPreloadedSheets(), sheets);
    // Nothing is drawn here: only the preload can make them resident (and their frame lists are
    // read over the wait, a few at a time).
    int residentAtFirstStep = -1;
    for (int i = 0; i < 60 && residentAtFirstStep < 0; ++i) {
        frames(1);
        if (fight->getNextIndex() == 0) continue;
        residentAtFirstStep = 0;
        for (const std::string& sheet : sheets) {
            const stage::Texture* picture = sheetPicture(sheet);
            EXPECT_NE(picture, nullptr) << sheet;
            residentAtFirstStep += picture && picture->isResident();
        }
    }
    EXPECT_EQ(residentAtFirstStep, static_cast<int>(sheets.size()));
    EXPECT_EQ(stage::PictureLoader::instance().pending(), 0u);
}

TEST_F(FightSheetsTest, TheFightsSheetsAndPicturesAreLetGoWhenItEnds) {
    decode(KnifeAndFireRain(), kFightSourceFriend);
    const std::vector<std::string> sheets = FightLayer::sheetsOfFight(data()->getVideoInfo());
    writeSheets(sheets);
    stage::WeakRef<FightLayer> fight(startFight());
    // Every frame list is read by the first step.
    ASSERT_GT(secondsUntil([&] { return fight.get()->getNextIndex() > 0; }, 5), 0);
    stage::WeakRef<stage::Texture> knife(sheetPicture("fight/xiaodaoj/xiaodaojin"));
    ASSERT_TRUE(knife);
    EXPECT_TRUE(stage::TextureCache::instance().contains("fight/xiaoguo/lifebar.png"));

    // A second fight alive at the same time keeps them while it lasts.
    decode(KnifeAndFireRain(), kFightSourceFriend);
    stage::WeakRef<FightLayer> second(startFight());
    second.get()->removeFromParent(true);
    frames(1);
    ASSERT_FALSE(second);
    EXPECT_NE(sheetPicture("fight/xiaodaoj/xiaodaojin"), nullptr) << "the first fight still shows them";

    ASSERT_GT(secondsUntil([&] { return !fight; }, 60), 0) << "the fight did not end";
    for (const std::string& sheet : sheets) {
        EXPECT_EQ(sheetPicture(sheet), nullptr) << sheet;
        EXPECT_FALSE(stage::TextureCache::instance().contains(sheet + ".png")) << sheet;
    }
    EXPECT_FALSE(stage::SpriteFrameCache::instance().hasFrame("xiaodaojin-probe.png"));
    EXPECT_FALSE(stage::TextureCache::instance().contains("fight/xiaoguo/lifebar.png"));
    EXPECT_FALSE(stage::TextureCache::instance().contains("fight/fightBackground1.jpg"));
    EXPECT_TRUE(knife) << "the pictures are let go of over the frames after the fight, not in its last";
    frames(30);
    EXPECT_FALSE(knife) << "nothing holds the knife's sheet once the fight is gone";
    // The shared frames the fight also showed stay.
    EXPECT_TRUE(stage::SpriteFrameCache::instance().hasFrame("fightheadBg.png"));
}

// The hub's sheets are not shown during a fight: one the screen beneath does not draw is let go
// as the fight starts and is resident again, uploaded over the settlement's frames, by the time
// the settlement closes; one the screen beneath still draws stays resident throughout.
TEST_F(FightSheetsTest, TheHubsSheetsAreLetGoDuringAFightUnlessTheScreenBeneathShowsThem) {
    stage::OffscreenCanvas canvas;
    ASSERT_TRUE(canvas.valid());
    writeSheets({"main/walk", "main/mainLayer"});
    stage::SpriteFrameCache& frameCache = stage::SpriteFrameCache::instance();
    ASSERT_TRUE(frameCache.addSpriteFramesWithFile("main/walk.plist", "main/walk.png"));
    ASSERT_TRUE(frameCache.addSpriteFramesWithFile("main/mainLayer.plist", "main/mainLayer.png"));
    stage::Texture* walk = sheetPicture("main/walk");
    stage::Texture* shownBeneath = sheetPicture("main/mainLayer");
    ASSERT_TRUE(walk && shownBeneath);
    auto drawnFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frames(1);
            canvas.render(stage::Director::instance());
        }
    };
    // The hub drew the walker once; the screen beneath the fight draws the other sheet each frame.
    stage::Sprite* walker = stage::Sprite::createWithFrameName("walk-probe.png");
    requester->addChild(walker);
    drawnFrames(1);
    requester->removeChild(walker, true);
    stage::Sprite* icon = stage::Sprite::createWithFrameName("mainLayer-probe.png");
    icon->setPosition(240, 600);
    requester->addChild(icon);
    drawnFrames(3);
    ASSERT_TRUE(walk->isResident());
    ASSERT_TRUE(shownBeneath->isResident());

    decode(KnifeAndFireRain(), kFightSourceChallenge);
    writeSheets(FightLayer::sheetsOfFight(data()->getVideoInfo()));
    stage::WeakRef<FightLayer> fight(startFight());
    EXPECT_TRUE(walk->isResident()) << "let go from the frame after the one that builds the fight";
    drawnFrames(1);
    EXPECT_FALSE(walk->isResident()) << "let go as the fight starts";
    EXPECT_TRUE(shownBeneath->isResident()) << "the screen beneath still shows it";
    int framesDrawn = 0;
    while (fight && framesDrawn < 60 * 60) {
        drawnFrames(1);
        ++framesDrawn;
        ASSERT_TRUE(shownBeneath->isResident()) << "drawn beneath the fight, never decoded again";
        if (fight) {
            ASSERT_FALSE(walk->isResident() && !walk->hasPixels()) << "uploaded during the fight";
        }
    }
    ASSERT_FALSE(fight) << "the fight did not end";
    ASSERT_NE(overlay<FightSettlementLayer>(), nullptr);
    for (int i = 0; i < 60 && !(walk->isResident() && !walk->hasPixels()); ++i) drawnFrames(1);
    EXPECT_TRUE(walk->isResident());
    EXPECT_FALSE(walk->hasPixels()) << "the settlement uploaded it, the renderer holds it";
    EXPECT_NE(overlay<FightSettlementLayer>(), nullptr) << "while the settlement still shows";
}

} // namespace
