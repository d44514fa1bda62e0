// The fight tests' common ground: a clean director on the virtual clock with a running scene,
// the shared fighter values back at their start, stand-in pictures and frames for everything the
// fight draws (so animations take their real time whatever content is installed), and the log.
#pragma once
#include "scenes/fight/FighterArt.h"
#include "scenes/fight/IFighter.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/sprite/SpriteFrameCache.h"

#include "stage/services/FileUtils.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace fighttest {

constexpr double kFrame = 1.0 / 60.0;

// Adds a small frame under every name of `pattern` with numbers 1 .. count.
inline void AddStandInFrames(stage::Texture* texture, const char* pattern, int count) {
    if (!pattern) return;
    for (int i = 1; i <= count; ++i) {
        const std::string name = frameNameWithNumber(pattern, i);
        if (stage::SpriteFrameCache::instance().hasFrame(name)) continue;
        stage::SpriteFrameCache::instance().addSpriteFrame(stage::SpriteFrame::create(texture, {0, 0, 8, 8}, name),
                                                           name);
    }
}

// Stand-in frames for every animation of the fighter tables, and for `extra` frame names.
inline void AddFightFrames(std::initializer_list<const char*> extra = {}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    stage::RefPtr<stage::Texture> texture(stage::textureFromSurface(surface, "stand-in"));
    auto add = [&](const FightAnimation& a) { AddStandInFrames(texture.get(), a.pattern, a.frames); };
    for (int row = 0; row <= 5; ++row) {
        const WeaponArt& w = WeaponArtFor(row);
        AddStandInFrames(texture.get(), w.teleportPattern, kTeleportFrames);
        AddStandInFrames(texture.get(), w.hurtPattern, 8);
        add(w.dodge);
        add(w.revive);
        add(w.melee);
        add(w.ranged);
        add(w.toss);
    }
    for (int skill : {6, 7, 8, 9, 10, 28}) add(SkillArtFor(skill)->strike);
    add(kPunchArt);
    add(kDeathArt);
    add(kSkill27StrikeArt);
    for (const char* name : extra) {
        stage::SpriteFrameCache::instance().addSpriteFrame(
            stage::SpriteFrame::create(texture.get(), {0, 0, 8, 8}, name), name);
    }
}

// A temporary asset folder with stand-in pictures of the sizes given; the asset root points at it
// while it lives.
class StandInAssets {
public:
    struct Picture {
        const char* name;
        int width, height;
    };
    explicit StandInAssets(const std::vector<Picture>& pictures) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-fight-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern;
        previous_ = stage::FileUtils::instance().assetRoot();
        for (const Picture& p : pictures) {
            const std::filesystem::path file = std::filesystem::path(root_) / p.name;
            std::filesystem::create_directories(file.parent_path());
            // A picture named as a JPEG has no alpha channel, as a JPEG has none.
            const bool jpeg = file.extension() == ".jpg";
            SDL_Surface* surface =
                jpeg ? SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 24, SDL_PIXELFORMAT_RGB24)
                     : SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 60, 60, 255));
            IMG_SavePNG(surface, file.c_str()); // read back by content, whatever the extension
            SDL_FreeSurface(surface);
        }
        stage::FileUtils::instance().setAssetRoot(root_);
        stage::TextureCache::instance().removeAll();
    }
    ~StandInAssets() {
        stage::FileUtils::instance().setAssetRoot(previous_);
        stage::TextureCache::instance().removeAll();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    StandInAssets(const StandInAssets&) = delete;
    StandInAssets& operator=(const StandInAssets&) = delete;

private:
    std::string root_, previous_;
};

// The pictures the fight scene loads from files.
inline std::vector<StandInAssets::Picture> FightPictures() {
    return {
        {"fight/xiaoguo/lifebar.png", 124, 12},
        {"fight/xiaoguo/atkcomlifeshuzi.png", 26 * 11, 26},
        {"fight/xiaoguo/atkcritlifeshuzi.png", 27 * 11, 28},
        {"fight/xiaoguo/fightxiaoguo1.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo2.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo3.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo4.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo5.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo6.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo7.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo8.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo9.png", 40, 40},
        {"fight/xiaoguo/fightxiaoguo10.png", 40, 40},
        {"fight/fightBackground1.jpg", 480, 800},
        {"fight/fightBackground2.jpg", 480, 800},
    };
}

// Puts the fighters' shared values back to their start.
inline void ResetFighterStatics() {
    IFighter::m_jiasu = 1.0f;
    IFighter::setJiaSu();
    IFighter::ZOrder = 50;
    IFighter::isShunyi = false;
}

class FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        stage::setLogSink(
            [this](stage::LogPriority, std::string_view, std::string_view line) { logLines.emplace_back(line); });
        stage::Director::instance().reset();
        ResetFighterStatics();
        assets = std::make_unique<StandInAssets>(FightPictures());
        AddFightFrames();
        scene = stage::Scene::create();
        layer = stage::Layer::create();
        scene->addChild(layer);
        stage::Director::instance().runWithScene(scene);
        frames(1);
    }
    void TearDown() override {
        stage::Director::instance().reset();
        stage::SpriteFrameCache::instance().removeAll();
        stage::setLogSink({});
        ResetFighterStatics();
        assets.reset();
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) stage::Director::instance().mainLoop(kFrame);
    }
    // Runs frames until `done` holds (checked after each frame); the seconds it took, or -1 after `limit`.
    template <class Done>
    static double secondsUntil(Done done, double limit = 30.0) {
        for (int i = 1; i <= static_cast<int>(limit / kFrame); ++i) {
            stage::Director::instance().mainLoop(kFrame);
            if (done()) return i * kFrame;
        }
        return -1;
    }
    int logCount(const std::string& line) const {
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }

    std::unique_ptr<StandInAssets> assets;
    stage::Scene* scene = nullptr;
    stage::Layer* layer = nullptr;
    std::vector<std::string> logLines;
};

} // namespace fighttest
