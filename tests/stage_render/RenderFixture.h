// A clean engine for drawing tests: a temporary asset folder holding tiny PNGs made by the test,
// empty texture and frame caches, and helpers to draw the running scene on a software canvas.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
} // namespace stage

namespace rendertest {

using stage::Color4B;

// True when every channel is within `tolerance` of the expected one.
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 0) {
    auto diff = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    if (diff(actual.r, expected.r) <= tolerance && diff(actual.g, expected.g) <= tolerance &&
        diff(actual.b, expected.b) <= tolerance && diff(actual.a, expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream os;
    os << "pixel " << actual << " is not " << expected << " (±" << tolerance << ")";
    return ::testing::AssertionFailure() << os.str();
}

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kNone{0, 0, 0, 0};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        stage::setLogSink([this](stage::LogPriority, std::string_view, std::string_view m) { log_.emplace_back(m); });
        stage::Director::instance().reset();
        stage::Director::instance().setDesignSize({480, 800});
        stage::Director::instance().setFrameSize({480, 800});
        std::string pattern = (std::filesystem::temp_directory_path() / "stage-render-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previousRoot_ = stage::FileUtils::instance().assetRoot();
        stage::FileUtils::instance().setAssetRoot(root_);
        clearCaches();
    }
    void TearDown() override {
        stage::Director::instance().reset();
        clearCaches();
        stage::FileUtils::instance().setAssetRoot(previousRoot_);
        stage::setLogSink({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    static void clearCaches() {
        stage::SpriteFrameCache::instance().removeAll();
        stage::TextureCache::instance().removeAll();
        stage::AutoreleasePool::current().drain();
    }

    // Writes asset `name` as a PNG of w × h pixels coloured by `colour(x, y)` (origin top left).
    void writePng(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& colour) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Color4B c = colour(x, y);
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        std::filesystem::path path = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // Writes asset `name` with these bytes.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A running scene (entered on the first frame) to add nodes to.
    stage::Scene* runScene() {
        stage::Scene* scene = stage::Scene::create();
        stage::Director::instance().runWithScene(scene);
        stage::Director::instance().mainLoop(1.0 / 60);
        return scene;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) stage::Director::instance().mainLoop(1.0 / 60);
    }
    // Draws the running scene on the canvas (black background).
    void shoot(Color4B background = kBlack) { canvas_.render(stage::Director::instance(), background); }
    // The canvas pixel covering design [x, x+1] × [y, y+1] (origin bottom left).
    Color4B at(float x, float y) const { return canvas_.pixel(static_cast<int>(x), static_cast<int>(800 - y) - 1); }
    bool logged(const std::string& part) const {
        for (const auto& line : log_) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::string root_;
    std::string previousRoot_;
    std::vector<std::string> log_;
    stage::OffscreenCanvas canvas_{480, 800};
};

} // namespace rendertest
