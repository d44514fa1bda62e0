// Every sheet of the manifest loads through the engine's sheet loader and gives every frame of
// the manifest at its size; the launch sheets and the animation frames the fights, the hub and
// the waiting overlay ask for by pattern are all there.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ContentPaths.h"
#include "common/Manifest.h"
#include "stage/base/Log.h"
#include "stage/base/Ref.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SheetList.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace {

// Loads the built sheets through the engine's process-wide singletons and asks the frame cache for
// frames by name. SetUp points the file service at the asset folder and empties the frame cache,
// tests call loadSheet before any lookup, and TearDown puts the shared state back. Where a lookup
// by name would hide the answer, as with repeated names or stored sizes, tests parse the sheet's
// list themselves.
class Sheets : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        // The sink keeps a copy of each message, since a string_view need not outlive the call. It
        // captures this fixture, so it has to be taken out before the fixture is destroyed.
        stage::setLogSink([this](stage::LogPriority, std::string_view, std::string_view m) { log_.emplace_back(m); });
        // The old root must be read before the next line replaces it, as TearDown restores it from
        // here.
        previous_ = stage::FileUtils::instance().assetRoot();
        stage::FileUtils::instance().setAssetRoot(contenttest::assetDir());
        // The cache is shared by the whole process; a frame left by an earlier test would make a
        // missing one look present.
        stage::SpriteFrameCache::instance().removeAll();
    }
    void TearDown() override {
        // The caches are emptied before the pool is drained, so that objects still waiting in the
        // pool are let go here and not in a later test. The sink stays until after that, so
        // messages from the clean-up still reach the log and not stderr.
        stage::SpriteFrameCache::instance().removeAll();
        stage::TextureCache::instance().removeAll();
        stage::AutoreleasePool::current().drain();
        stage::FileUtils::instance().setAssetRoot(previous_);
        stage::setLogSink(nullptr);
        stage::setLogToStderr(true);
    }
    // Loads a sheet through the engine; the frames it creates are handed to the pool as in a frame.
    bool loadSheet(const std::string& path) {
        // The path comes without an extension: "main/mainLayer" loads main/mainLayer.plist with
        // main/mainLayer.png. The name with .plist is also the one sheetTexture is asked for
        // later.
        bool ok = stage::SpriteFrameCache::instance().addSpriteFramesWithFile(path + ".plist", path + ".png");
        stage::AutoreleasePool::current().drain();
        return ok;
    }
    std::vector<std::string> log_;
    std::string previous_;
};

TEST_F(Sheets, EveryFrameOfTheManifestLoadsAtItsSize) {
    const auto& m = contenttest::manifest();
    ASSERT_FALSE(m.sheets.empty());
    // All sheets are loaded before the first lookup, so the cache holds them together and a frame
    // is found whichever sheet brought it.
    for (const auto& sheet : m.sheets) EXPECT_TRUE(loadSheet(sheet)) << sheet;
    for (const auto& item : m.items) {
        if (item.kind != kavtools::ArtKind::Frame) continue;
        stage::SpriteFrame* f = stage::SpriteFrameCache::instance().frameByName(item.name);
        ASSERT_NE(f, nullptr) << item.name << " of " << item.sheet;
        // The generator stores frames without their transparent border, so the size compared here
        // has to be the full one from the manifest, not that of the stored rectangle.
        EXPECT_EQ(f->size().width, item.w) << item.name;
        EXPECT_EQ(f->size().height, item.h) << item.name;
    }
    // Each line the engine logged since SetUp counts as a failure, which also catches trouble that
    // did not make loadSheet return false.
    for (const auto& line : log_) ADD_FAILURE() << "engine: " << line;
}

// Frames are looked up by name alone, with no sheet given, so a name used in two sheets would be
// ambiguous. The cache cannot show such a repeat, hence the lists are parsed directly.
TEST_F(Sheets, FrameListsNameEachFrameOnceOverAllSheets) {
    std::map<std::string, std::string> owner;
    for (const auto& sheet : contenttest::manifest().sheets) {
        auto list = stage::parseSheetList(contenttest::readAsset(sheet + ".plist"));
        ASSERT_TRUE(list.has_value()) << sheet;
        EXPECT_EQ(list->skippedLines, 0) << sheet;
        for (const auto& e : list->frames) {
            // emplace leaves an existing entry as it is, so for a repeated name the message gives
            // the first sheet that listed it and then the current one. A repeat within one sheet
            // is caught the same way.
            auto [it, fresh] = owner.emplace(e.name, sheet);
            EXPECT_TRUE(fresh) << e.name << " is in " << it->second << " and " << sheet;
        }
    }
}

TEST_F(Sheets, TheNineLaunchSheetsHoldEveryFrameTakenByNameOutsideTheFights) {
    const char* launch[] = {"main/mainLayer",
                            "common/ui_common/ui_common",
                            "common/ui_menu/ui_menu",
                            "common/ui_title/ui_title",
                            "role/roleLayer",
                            "pack/pack_pic",
                            "faction/faction",
                            "skill/skillweapon",
                            "hexrig/graphics/messagebox"};
    // The nine sheets stay loaded together, so the test asks only that some launch sheet holds a
    // name, not which one.
    for (const char* s : launch) EXPECT_TRUE(loadSheet(s)) << s;
    // Frames the screens take by name, including those built from numbers.
    std::vector<std::string> names = {"bg_msgbox.png",  "btn_msgfail.png",     "btn_msgsuccess.png", "Bg_button1.png",
                                      "Bg_button2.png", "wenhao.png",          "number_06.png",      "touxiang01.png",
                                      "touxiang13.png", "tiaoguozhangdou.png", "zhandoujiasu02.png", "fightheadBg.png"};
    // Here the number is padded to two digits, so 7 gives touxiang07.png and 24 gives
    // touxiang24.png. Numbers 1 and 13 are in the list above as well; checking a name twice does
    // no harm.
    for (int k = 1; k <= 24; ++k) names.push_back(kavtools::expandPattern("touxiang%02d.png", k));
    // In this pattern and the similar ones below the zero is plain text, not padding: 7 gives
    // zt_icon_07.png, but 10 would give zt_icon_010.png. These ranges therefore have to stay below
    // 10.
    for (int k = 1; k <= 7; ++k) names.push_back(kavtools::expandPattern("zt_icon_0%d.png", k));
    for (int k = 1; k <= 7; ++k) names.push_back(kavtools::expandPattern("zhuangbei_0%d.png", k));
    // The 3 belongs to the name, so this run covers ui_main35.png to ui_main39.png.
    for (int k = 5; k <= 9; ++k) names.push_back(kavtools::expandPattern("ui_main3%d.png", k));
    for (int k = 1; k <= 6; ++k) names.push_back(kavtools::expandPattern("shengjitx0%d.png", k));
    for (int k = 1; k <= 5; ++k) names.push_back(kavtools::expandPattern("wulintop0%d.png", k));
    for (int k = 0; k <= 8; ++k) names.push_back(kavtools::expandPattern("armoryadd0%d.png", k));
    for (int k = 0; k <= 3; ++k) names.push_back(kavtools::expandPattern("djllmjsd0%d.png", k));
    for (int k = 1; k <= 5; ++k) names.push_back(kavtools::expandPattern("qian00%d.png", k));
    // Three kinds with two numbers each make six names, from shan_jinbi00.png to
    // shan_jingyan01.png.
    for (const char* kind : {"jinbi", "rongyu", "jingyan"})
        for (int k = 0; k <= 1; ++k)
            names.push_back(kavtools::expandPattern(std::string("shan_") + kind + "0%d.png", k));
    for (const auto& n : names) EXPECT_TRUE(stage::SpriteFrameCache::instance().hasFrame(n)) << n;
}

// The animations as the fight, the hub and the waiting overlay build them: sheet, frame pattern
// and the frame numbers played.
TEST_F(Sheets, AnimationsFindAllTheirFrames) {
    // The sheet is a path without extension, as loadSheet takes it, and both first and last are
    // played.
    struct Anim {
        const char* sheet;
        const char* pattern;
        int first, last;
    };
    // Sheet and frame names often differ in spelling, so neither can be derived from the other.
    // Padding differs too: bomb%d.png gives bomb1.png where shunyi%03d.png gives shunyi001.png.
    // The doubled zero in walk%003d.png is only a repeated printf flag, so 7 gives walk007.png.
    const Anim anims[] = {
        {"hexrig/graphics/ani_load", "bomb%d.png", 1, 5},
        {"main/walk", "walk%003d.png", 1, 123},
        {"fight/shunyi/shunyi_shunyi", "shunyi%03d.png", 1, 5},
        {"fight/comAtk/chuquan", "chuquan%d.png", 1, 9},
        {"fight/jinenghuoyu/jineng_huoyu", "huoyu%03d.png", 1, 29},
        {"fight/jinengwuying/jineng_wuying", "wuyin%02d.png", 1, 22},
        {"fight/jinenglihua/jineng_lihua", "lihua%02d.png", 1, 12},
        {"fight/jinengfenshen/jineng_fenshen", "fenshen%02d.png", 1, 11},
        {"fight/jinengskill5A/jineng_skill5A", "skill5A%03d.png", 1, 22},
        {"fight/jinengfengsuo/jineng_fengsuo", "fengsuo%02d.png", 1, 10},
        {"fight/jinengzhiming/jineng_zhiming", "zhiming%02d.png", 1, 11},
        {"fight/chazisy/shunyi_chazi", "sychazi%03d.png", 1, 5},
        {"fight/xiaodaosy/shunyi_xiaodao", "syxiaodao%03d.png", 1, 5},
        {"fight/zhuzisy/shunyi_zhuzi", "syzhuzi%03d.png", 1, 5},
        {"fight/saozhousy/shunyi_saozhou", "sysaozhou%03d.png", 1, 5},
        {"fight/dadaosy/shunyi_dadao", "sydadao%03d.png", 1, 5},
        {"fight/hurt/ss_shoushang", "shoushang%03d.png", 1, 8},
        {"fight/hurtchazi/ss_chazi", "sschazi%03d.png", 1, 8},
        {"fight/hurtxiaodao/ss_xiaodao", "ssxiaodao%03d.png", 1, 8},
        {"fight/hurtzhuzi/ss_zhuzi", "sszhuzi%03d.png", 1, 8},
        {"fight/hurtsaozhou/ss_saozhou", "sssaozhou%03d.png", 1, 8},
        {"fight/hurtdadao/ss_dadao", "ssdadao%03d.png", 1, 8},
        {"fight/chazij/chazij", "chazij%02d.png", 1, 10},
        {"fight/xiaodaoj/xiaodaojin", "xiaodaojin%03d.png", 1, 8},
        {"fight/zhuzij/zhuzijin", "zhuzijin%03d.png", 1, 8},
        {"fight/saozhouj/saozhoujin", "saozhoujin%03d.png", 1, 10},
        {"fight/dadaoj/dadaojin", "dadaojin%03d.png", 1, 10},
        {"fight/chaziy/chaziy", "chaziy%02d.png", 1, 8},
        {"fight/xiaodaoy/xiaodaoyuan", "xiaodaoyuan%03d.png", 1, 8},
        {"fight/zhuziy/zhuziyuan", "zhuziyuan%03d.png", 1, 8},
        {"fight/saozhouy/saozhouyuan", "saozhouyuan%03d.png", 1, 8},
        {"fight/dadaoy/dadaoyuan", "dadaoyuan%03d.png", 1, 8},
        {"fight/throwchazi/reng_rengchazi", "renchazi%02d.png", 1, 5},
        {"fight/throwxiaodao/reng_rengxiaodao", "renxiaoda%02d.png", 1, 5},
        {"fight/throwzhuzi/reng_rengzhuzi", "renzhuzi%02d.png", 1, 5},
        {"fight/throwsaozhou/reng_saoba", "shaoba%02d.png", 1, 5},
        {"fight/throwdadao/reng_rengdaozi", "rendaozi%02d.png", 1, 5},
        {"fight/dodge/shanbi_shanbi", "shanbi%03d.png", 1, 6},
        {"fight/dodgechazi/shanbi_chazi", "zschazi%03d.png", 1, 6},
        {"fight/dodgexiaodao/shanbi_xiaodao", "zsxiaodao%03d.png", 1, 6},
        {"fight/dodgezhuzi/shanbi_zhuzi", "zszhuzi%03d.png", 1, 6},
        {"fight/dodgesaozhou/shanbi_saozhou", "zssaozhou%03d.png", 1, 6},
        {"fight/dodgedadao/shanbi_dadao", "zsdadao%03d.png", 1, 6},
        {"fight/revive/zhuangsi_zhuangsi", "zhuangsi%03d.png", 1, 10},
        {"fight/revivechazi/zhuangsi_chazi", "chazi%03d.png", 1, 11},
        {"fight/revivexiaodao/zhuangsi_xiaodao", "xiaodao%03d.png", 1, 11},
        {"fight/revivezhuzi/zhuangsi_zhuzi", "zhuzi%03d.png", 1, 10},
        {"fight/revivesaozhou/zhuangsi_saozhou", "saozhou%03d.png", 1, 11},
        {"fight/revivedadao/zhuangsi_dadao", "dadao%03d.png", 1, 11},
        {"fight/die/ss_beida", "beida%03d.png", 1, 9},
    };
    for (const auto& a : anims) {
        // Emptying the cache for each row makes sure a frame is found in the row's own sheet and
        // not in one loaded for an earlier row.
        stage::SpriteFrameCache::instance().removeAll();
        // A sheet that does not load ends the test, while missing frames are only recorded, so one
        // run lists all the gaps of the sheets it reaches.
        ASSERT_TRUE(loadSheet(a.sheet)) << a.sheet;
        for (int n = a.first; n <= a.last; ++n) {
            std::string name = kavtools::expandPattern(a.pattern, n);
            EXPECT_TRUE(stage::SpriteFrameCache::instance().hasFrame(name)) << name << " in " << a.sheet;
        }
    }
}

} // namespace

TEST_F(Sheets, EverySheetIsMostlyFrames) {
    // The generator stores each frame without its transparent border and packs them tightly: a
    // sheet that is mostly empty costs its whole size in memory once decoded.
    for (const auto& sheet : contenttest::manifest().sheets) {
        ASSERT_TRUE(loadSheet(sheet)) << sheet;
        auto list = stage::parseSheetList(contenttest::readAsset(sheet + ".plist"));
        ASSERT_TRUE(list.has_value()) << sheet;
        // The texture is asked for by the list's name, so the sheet must have been loaded above.
        stage::Texture* texture = stage::SpriteFrameCache::instance().sheetTexture(sheet + ".plist");
        ASSERT_NE(texture, nullptr) << sheet;
        double stored = 0;
        // The sizes come from the sheet's own list, which has the stored rectangles; manifest
        // sizes would count the removed borders as used space. The products are taken in double,
        // so large sheets cannot overflow an int.
        for (const auto& e : list->frames) stored += double(e.width) * e.height;
        const double area = double(texture->width()) * texture->height();
        // For example, a 512 x 512 texture has 262144 pixels, of which the frames must cover at
        // least 173016.
        EXPECT_GE(stored / area, 0.66) << sheet << ": " << texture->width() << " x " << texture->height();
    }
}

// The settlement's parchment is opaque all over, so that the screen beneath is not drawn under it.
TEST_F(Sheets, TheFullScreenParchmentIsOpaque) {
    ASSERT_TRUE(loadSheet("common/ui_common/ui_common"));
    stage::SpriteFrame* parchment = stage::SpriteFrameCache::instance().frameByName("background.png");
    ASSERT_NE(parchment, nullptr);
    (void)parchment->texture()->image();
    // This is asked after image() has been called on the texture. The result of that call is
    // dropped, so it is there for its effect and should stay ahead of this check.
    EXPECT_TRUE(parchment->isOpaque());
}
