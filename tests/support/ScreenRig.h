// The core of the screen harness, free of any test framework so that fuzz targets use it too:
// one real screen in the real director on the virtual clock, with the compiled assets, a
// key/value store and a secret key in a temporary folder, a recording host, and a fake HTTP client
// that captures the exact request bytes and answers with bytes the caller chooses.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/SendPackage.h"
#include "shell/App.h"
#include "shell/AppDelegate.h"
#include "shell/bridge/HostBridge.h"
#include "shell/bridge/RecordingHostBridge.h"
#include "shell/layers/BaseLayer.h"
#include "shell/sound/SoundCache.h"
#include "stage/audio/AudioEngine.h"
#include "stage/audio/RecordingAudio.h"
#include "stage/base/Log.h"
#include "stage/crypto/SecretStore.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/services/FileUtils.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/SpriteFrameCache.h"
#include "stage/ui/TextInput.h"

namespace entrytest {

// The account server address the recording host reports.
inline const std::string kAccountUrl = "http://127.0.0.1:1/vskkavAccount/servlet/AccountServlet";
inline const std::string kChannel = "test-channel";

// An answer packet built field by field, as a server writes it.
class Answer {
public:
    Answer(short command, short status) : package_(64, kEndianBig) {
        package_.SetCommand(command);
        package_.SetStatus(status);
    }
    Answer& str(const std::string& s) {
        package_.GetBuffer()->Write(s.c_str());
        return *this;
    }
    Answer& i32(int v) {
        package_.GetBuffer()->Write(v);
        return *this;
    }
    Answer& i8(int v) {
        package_.GetBuffer()->Write(static_cast<char>(v));
        return *this;
    }
    // The server list: last server (id 0: none), then every server.
    struct Server {
        int id;
        std::string name, ip;
        int port, state;
    };
    Answer& servers(const Server& last, const std::vector<Server>& all) {
        i32(last.id);
        if (last.id != 0) str(last.name).str(last.ip).i32(last.port).i8(last.state);
        i32(static_cast<int>(all.size()));
        for (const Server& s : all) i32(s.id).str(s.name).str(s.ip).i32(s.port).i8(s.state);
        return *this;
    }
    std::vector<uint8_t> bytes() {
        unsigned char* data = package_.GetData();
        return {data, data + package_.GetDataSize()};
    }

private:
    SendPackage package_;
};

// The body of a request as hex pairs ("00 0D 00 C8 ...").
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The bytes of a request packet written field by field (strings and ints as the client writes them).
inline std::vector<uint8_t> Request(short command, const std::vector<std::string>& strings,
                                    std::vector<int> ints = {}) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(command);
    for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
    for (int v : ints) p.GetBuffer()->Write(v);
    unsigned char* data = p.GetData();
    return {data, data + p.GetDataSize()};
}

// Sets up and tears down everything a screen needs; failures are reported by return values.
class ScreenRig {
public:
    // False (and `why` says what) when the rig cannot be set up.
    bool setUpRig(std::string* why) {
        stage::setLogToStderr(false);
        stage::setLogSink([this](stage::LogPriority, std::string_view, std::string_view m) { log_.emplace_back(m); });
        stage::Director& director = stage::Director::instance();
        director.reset();
        director.setDesignSize({480, 800});
        director.setFrameSize({480, 800});
        stage::TextInput::setFocusListener({});

        const char* assets = std::getenv("KAV_ASSETS");
        if (!assets) {
            if (why) *why = "KAV_ASSETS names the compiled asset folder";
            return false;
        }
        previousRoot_ = stage::FileUtils::instance().assetRoot();
        stage::FileUtils::instance().setAssetRoot(assets);
        for (const auto& sheet : AppDelegate::kSharedSheets)
            stage::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet[0], sheet[1]);

        std::string pattern = (std::filesystem::temp_directory_path() / "kav-entry-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            if (why) *why = "no temporary folder";
            return false;
        }
        folder_ = pattern;
        stage::KeyValueStore::instance().open(storePath());
        stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(folder_ + "/secret.key"));

        audio_ = std::make_shared<stage::RecordingAudio>();
        stage::AudioEngine::setShared(audio_);
        SoundCache::purgedShardSoundCache();
        SoundCache::reopenAfterPurge();
        http_ = std::make_shared<stage::FakeHttpClient>();
        stage::HttpClient::setShared(http_);
        host.setStringValue("getServerIP", kAccountUrl);
        host.setStringValue("getChannelId", kChannel);
        host.setAPKVersion(5);
        setHostBridge(&host);
        resetSession();
        return true;
    }

    // The session a screen starts from: nobody logged in, server 1, a fresh GameData.
    static void resetSession() {
        UserInfo::qelId.clear();
        UserInfo::token.clear();
        UserInfo::loginurl.clear();
        UserInfo::serverId = 1;
        UserInfo::serverIP.clear();
        UserInfo::serverPost.clear();
        UserInfo::chatServerPost.clear();
        UserInfo::VIPLevel = 0;
        UserInfo::ModifyNum = 0;
        HttpConnect::baseRequestURL.clear();
        delete Singleton<GameData>::t;
        Singleton<GameData>::t = nullptr;
        Singleton<GameData>::getInstance();
    }

    void tearDownRig() {
        stage::Director::instance().reset();
        SoundCache::purgedShardSoundCache();
        SoundCache::reopenAfterPurge();
        setHostBridge(nullptr);
        stage::HttpClient::setShared(nullptr);
        stage::AudioEngine::setShared(nullptr);
        stage::SecretStore::setShared(nullptr);
        stage::SpriteFrameCache::instance().removeAll();
        stage::FileUtils::instance().setAssetRoot(previousRoot_);
        stage::setLogSink({});
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // ---- The screen ---------------------------------------------------------------------------
    // Runs `layer` as the first scene and lets it enter the stage. What earlier screens of the test
    // left waiting on the fake client is dropped first: each answer goes to the screen that asked,
    // and those are gone. (Tests against real servers keep their own client.)
    void run(stage::Layer* layer) {
        if (&stage::HttpClient::shared() == http_.get()) resetNet();
        Singleton<App>::getInstance()->run(layer);
        frames(1);
    }
    // The running scene's screen, if it is a T.
    template <class T>
    T* screen() const {
        stage::Scene* scene = stage::Director::instance().runningScene();
        if (!scene || scene->children().empty()) return nullptr;
        return dynamic_cast<T*>(scene->children().front());
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) stage::Director::instance().mainLoop(1.0 / 60.0);
    }
    static void advance(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // ---- Input --------------------------------------------------------------------------------
    static void tapAt(float x, float y) {
        stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
        touches.touchBegan(0, {x, y});
        touches.touchEnded(0, {x, y});
    }
    // A tap at the centre of the node's world rectangle; false for no node.
    static bool tap(const stage::Node* node) {
        if (!node) return false;
        stage::Rect r = node->worldBoundingBox();
        tapAt(r.midX(), r.midY());
        return true;
    }
    static void back() { stage::Director::instance().keyDispatcher().dispatchBack(); }

    // ---- Network ------------------------------------------------------------------------------
    stage::FakeHttpClient& net() { return *http_; }
    // A new fake client: nothing sent, nothing waiting.
    void resetNet() {
        http_ = std::make_shared<stage::FakeHttpClient>();
        stage::HttpClient::setShared(http_);
    }
    size_t requestCount() const { return http_->requests().size(); }
    // The bytes of request `index` (oldest 0).
    std::vector<uint8_t> body(size_t index) const { return http_->requests().at(index).request.body; }
    std::vector<uint8_t> lastBody() const {
        return http_->lastRequest() ? http_->lastRequest()->body : std::vector<uint8_t>{};
    }
    std::string lastUrl() const { return http_->lastRequest() ? http_->lastRequest()->url : std::string(); }
    // Answers the oldest waiting request with these bytes and runs the frame that delivers it;
    // false when no request is waiting.
    bool answer(std::vector<uint8_t> bytes) {
        if (!http_->respondOldest(stage::FakeHttpClient::ok(std::move(bytes)))) return false;
        frames(1);
        return true;
    }
    bool answer(Answer& a) { return answer(a.bytes()); }
    bool answer(Answer&& a) { return answer(a.bytes()); }
    bool failTransport() {
        if (!http_->respondOldest(stage::FakeHttpClient::transportFailure())) return false;
        frames(1);
        return true;
    }

    // ---- Host, log, store ---------------------------------------------------------------------
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& call : host.callsNamed("ShowToastMessage")) out.push_back(call.args.at(0));
        return out;
    }
    bool logged(const std::string& part) const {
        for (const std::string& line : log_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& logLines() const { return log_; }
    std::string storePath() const { return folder_ + "/store.kv"; }
    std::string storeFileText() const {
        std::ifstream in(storePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    stage::RecordingAudio& audio() { return *audio_; }

    // ---- Pictures -----------------------------------------------------------------------------
    // Draws the running scene and writes it to KAV_BINARY_DIR/screens/<name>.png (or the temp
    // folder); the path, or "" (and `why` says what) when it could not be drawn or written.
    std::string shootRig(const std::string& name, std::string* why) {
        stage::OffscreenCanvas canvas(480, 800);
        if (!canvas.valid()) {
            if (why) *why = "no canvas";
            return {};
        }
        canvas.render(stage::Director::instance());
        const char* bin = std::getenv("KAV_BINARY_DIR");
        std::filesystem::path dir = std::filesystem::path(bin ? bin : folder_) / "screens";
        std::filesystem::create_directories(dir);
        std::string path = (dir / (name + ".png")).string();
        if (!canvas.savePng(path, why)) return {};
        return path;
    }

    RecordingHostBridge host;

private:
    std::vector<std::string> log_;
    std::string folder_;
    std::string previousRoot_;
    std::shared_ptr<stage::FakeHttpClient> http_;
    std::shared_ptr<stage::RecordingAudio> audio_;
};

// The topmost-in-tree-order node under `root` (itself included) that satisfies `match`, or null.
template <class Match>
stage::Node* FindNode(stage::Node* root, Match match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (stage::Node* child : root->children())
        if (stage::Node* found = FindNode(child, match)) return found;
    return nullptr;
}
// Every node under `root` that satisfies `match`, in tree order.
template <class Match>
void CollectNodes(stage::Node* root, Match match, std::vector<stage::Node*>& out) {
    if (!root) return;
    if (match(root)) out.push_back(root);
    for (stage::Node* child : root->children()) CollectNodes(child, match, out);
}
inline stage::Node* FindText(stage::Node* root, const std::string& text) {
    return FindNode(root, [&](stage::Node* n) { return n->inspectText() == text; });
}
inline stage::Node* FindFrame(stage::Node* root, const std::string& frame) {
    return FindNode(root, [&](stage::Node* n) { return n->inspectFrame() == frame; });
}

} // namespace entrytest
