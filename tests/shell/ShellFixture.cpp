// The live shell for tests.
#include "ShellFixture.h"

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "shell/bridge/HostBridge.h"
#include "shell/sound/SoundCache.h"
#include "shell/text/LanguageResource.h"
#include "stage/audio/AudioEngine.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/services/FileUtils.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/SpriteFrame.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace {

// mkdtemp replaces the run of X in place and creates the folder, so it needs a writable string. An
// empty result means that no folder was made; SetUp checks for it.
std::string makeTempFolder(const char* kind) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("kav-shell-") + kind + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Visits a node before its children, so matches come out in tree order with the root first. A null
// node adds nothing, which lets the finders built on this accept a null root.
void collect(stage::Node* node, const std::function<bool(stage::Node*)>& match, std::vector<stage::Node*>& out) {
    if (!node) return;
    if (match(node)) out.push_back(node);
    for (stage::Node* child : node->children()) collect(child, match, out);
}

} // namespace

void ShellTest::SetUp() {
    stage::Director::instance().reset();
    stage::Director::instance().startAnimation();
    stage::setLogToStderr(false);
    // The sink captures this shared pointer rather than the fixture, so the list of lines lives as
    // long as the sink does.
    auto lines = log_;
    stage::setLogSink(
        [lines](stage::LogPriority, std::string_view, std::string_view message) { lines->emplace_back(message); });
    assetRoot_ = makeTempFolder("assets");
    scratch_ = makeTempFolder("data");
    ASSERT_FALSE(assetRoot_.empty());
    // Going on with an empty scratch_ would place the store at "/store.kv", in the root of the
    // file system.
    ASSERT_FALSE(scratch_.empty());
    previousAssetRoot_ = stage::FileUtils::instance().assetRoot();
    stage::FileUtils::instance().setAssetRoot(assetRoot_);
    stage::KeyValueStore::instance().open(scratch_ + "/store.kv");
    audio_ = std::make_shared<stage::RecordingAudio>();
    stage::AudioEngine::setShared(audio_);
    SoundCache::reopenAfterPurge();
    // This passes the address of a member, so TearDown has to clear the bridge before the fixture
    // is destroyed.
    setHostBridge(&host_);

    addFrame("bg_msgbox.png", 300, 200);
    addFrame("btn_msgfail.png", 100, 40);
    addFrame("btn_msgsuccess.png", 100, 40);
    for (int i = 1; i <= 5; ++i) addFrame("bomb" + std::to_string(i) + ".png", 32, 32);
    writeLanguage({{39, "text 39"}, {156, "text 156"}, {157, "text 157"}, {158, "text 158"}, {424, "text 424"}});
}

void ShellTest::TearDown() {
    // The director is reset first, while the audio engine, the host and the frames that its nodes
    // may use are still in place.
    stage::Director::instance().reset();
    // The purge stops effects and music on the engine, so it must run before the engine is
    // removed. It also keeps a new SoundCache from being created, hence the reopening for the next
    // test.
    SoundCache::purgedShardSoundCache();
    SoundCache::reopenAfterPurge();
    stage::AudioEngine::setShared(nullptr);
    setHostBridge(nullptr);
    stage::SpriteFrameCache::instance().removeAll();
    ReleaseString();
    stage::FileUtils::instance().setAssetRoot(previousAssetRoot_);
    stage::setLogSink(nullptr);
    // With an error code remove_all reports failure instead of throwing, so trouble with the first
    // folder does not keep the second from being removed.
    std::error_code ec;
    std::filesystem::remove_all(assetRoot_, ec);
    std::filesystem::remove_all(scratch_, ec);
}

void ShellTest::frames(int count) {
    for (int i = 0; i < count; ++i) stage::Director::instance().mainLoop(1.0 / 60.0);
}

void ShellTest::advance(double seconds) {
    stage::Director& director = stage::Director::instance();
    // The small margin absorbs rounding. Half a second is 30 frames; if their sum fell just short
    // of 0.5, an exact limit would run a 31st. Zero seconds runs no frame.
    double end = director.totalTime() + seconds - 1e-9;
    while (director.totalTime() < end) director.mainLoop(1.0 / 60.0);
}

void ShellTest::tap(stage::Vec2 at) {
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    touches.touchBegan(1, at);
    touches.touchEnded(1, at);
}

void ShellTest::drag(stage::Vec2 from, stage::Vec2 to) {
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    // All three calls carry the id 1, which makes them one touch rather than three.
    touches.touchBegan(1, from);
    touches.touchMoved(1, to);
    touches.touchEnded(1, to);
}

void ShellTest::back() { stage::Director::instance().keyDispatcher().dispatchBack(); }

stage::Vec2 ShellTest::centreOf(const stage::Node* node) {
    // Half the size is a point in the node's own space, (50, 20) for 100 × 40; the conversion then
    // turns it into a world position.
    stage::Size s = node->contentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

int ShellTest::logCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : *log_) n += l == line;
    return n;
}

bool ShellTest::logContains(const std::string& part) const {
    for (const std::string& l : *log_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

void ShellTest::addFrame(const std::string& name, int w, int h) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 120, 40, 255));
    stage::RefPtr<stage::Texture> texture(stage::textureFromSurface(surface, name));
    stage::SpriteFrame* frame = stage::SpriteFrame::create(
        texture.get(), stage::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), name);
    stage::SpriteFrameCache::instance().addSpriteFrame(frame, name);
}

void ShellTest::writeLanguage(const std::map<int, std::string>& texts) {
    // 449 little-endian offsets from the start of the text area; the area begins with the empty text.
    std::string area(1, '\0');
    std::vector<unsigned> offsets(kLanguageTextCount, 0);
    for (const auto& [id, text] : texts) {
        // The map is walked in rising id order. With "text 39" and "text 156" as the first two
        // texts, 39 starts at 1, after the empty text, and 156 at 9, after seven characters and a
        // zero byte. Ids must be below kLanguageTextCount, as this index is not checked.
        offsets[id] = static_cast<unsigned>(area.size());
        area += text;
        area.push_back('\0');
    }
    std::string file;
    for (unsigned offset : offsets) {
        // Each offset takes two bytes, low byte first: 300 is written as 0x2C, 0x01. Offsets
        // therefore have to stay within 65535.
        file.push_back(static_cast<char>(offset & 0xFF));
        file.push_back(static_cast<char>(offset >> 8));
    }
    file += area;
    std::filesystem::create_directories(std::filesystem::path(assetRoot_) / "lang");
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // loaded below. Binary mode keeps the bytes from being translated.
    std::ofstream(std::filesystem::path(assetRoot_) / "lang" / "res_lang0.txt", std::ios::binary) << file;
    LoadLanguageResource(0);
}

stage::Scene* ShellTest::runScene(stage::Node* node) {
    stage::Scene* scene = stage::Scene::create();
    scene->addChild(node);
    stage::Director::instance().runWithScene(scene);
    // One frame gives the director the chance to enter the scene before a test works with it.
    frames(1);
    return scene;
}

std::vector<stage::Node*> nodesWithTag(stage::Node* root, int tag) {
    std::vector<stage::Node*> out;
    collect(
        root, [tag](stage::Node* n) { return n->tag() == tag; }, out);
    return out;
}

std::vector<stage::Node*> nodesOfClass(stage::Node* root, const std::string& className) {
    std::vector<stage::Node*> out;
    collect(
        root, [&](stage::Node* n) { return n->className() == className; }, out);
    return out;
}

std::vector<std::string> textsUnder(stage::Node* root) {
    std::vector<stage::Node*> nodes;
    // Nodes with an empty text are left out, so a blank label does not appear in the result.
    collect(
        root, [](stage::Node* n) { return !n->inspectText().empty(); }, nodes);
    std::vector<std::string> out;
    for (stage::Node* n : nodes) out.push_back(n->inspectText());
    return out;
}
