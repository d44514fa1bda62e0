// The fight's pictures: the sheets its messages need are decoded during the wait before the first
// step, and every sheet and picture of the fight is let go when it ends.
#include "FightSceneSupport.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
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
};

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

} // namespace
