// Set-up and take-down shared by the window and the headless driver.
#include "desktop/host/HostSession.h"

#include <filesystem>
#include <system_error>

#include "desktop/host/DesktopHostBridge.h"
#include "desktop/host/EmbeddedServers.h"
#include "desktop/host/RecordingHttpClient.h"
#include "stage/app/Application.h"
#include "stage/audio/AudioEngine.h"
#include "stage/audio/RecordingAudio.h"
#include "stage/audio/SdlMixerAudio.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/base/Random.h"
#include "stage/base/WallClock.h"
#include "stage/net/CurlHttpClient.h"
#include "stage/net/HttpClient.h"
#include "stage/node/Director.h"
#include "stage/services/FileUtils.h"
#include "stage/crypto/SecretStore.h"
#include "stage/services/KeyValueStore.h"

namespace kav::desktop {

static constexpr const char* kStoreFileName = "store.kv";
static constexpr const char* kSecretKeyFileName = "secret.key";
static constexpr const char* kServerFolderName = "server";

namespace {

// Runs `task` on the main thread once the first frame is drawn: the director drains the queue at
// the start of a frame, so a task posted from there waits for the next one.
void afterFirstFrame(std::function<void()> task) {
    stage::MainQueue::instance().post([task = std::move(task)]() mutable {
        stage::MainQueue::instance().post(std::move(task));
    });
}

} // namespace

HostSession::HostSession(HostOptions options, Face face) : options_(std::move(options)), face_(face) {}

HostSession::~HostSession() { shutdown(); }

std::string HostSession::storePath() const { return options_.dataDir + "/" + kStoreFileName; }

std::string HostSession::secretKeyPath() const { return options_.dataDir + "/" + kSecretKeyFileName; }

bool HostSession::start(stage::Size framePixels, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        shutdown();
        return false;
    };
    started_ = true;

    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder holds the player's account and the servers' database: only its owner may read it.
    if (fs::create_directories(options_.dataDir, ec) && !ec) {
        fs::permissions(options_.dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (ec || !fs::is_directory(options_.dataDir, ec)) {
        return fail("cannot use the data folder " + options_.dataDir + ": " +
                    (ec ? ec.message() : std::string("not a folder")));
    }
    if (!fs::is_directory(options_.assetDir, ec)) {
        stage::logError("kav: the asset folder " + options_.assetDir + " does not exist; the game will miss its files");
    }
    stage::FileUtils::instance().setAssetRoot(options_.assetDir);
    accountUrl_ = options_.accountUrl;
    if (options_.embedded) {
        // The servers' module is opened and the servers started beside the game's own set-up and
        // launch; the first call for their address waits for them.
        servers_ = std::make_unique<EmbeddedServers>();
        serversStarting_ = std::thread([this, folder = options_.dataDir + "/" + kServerFolderName] {
            serversStarted_ = servers_->start(folder, &serversError_, face_ == Face::Drive, options_.shortTournaments);
        });
    }
    stage::KeyValueStore::instance().open(storePath());
    // The remembered password is sealed under a key that lives beside the store, not in it.
    stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(secretKeyPath()));
    // Everything the game draws by chance follows this seed: a replay starts from the recorded one.
    stage::Random::shared().seed(options_.seed ? *options_.seed : stage::Random::freshSeed());
    stage::logDebug("kav: random seed " + std::to_string(stage::Random::shared().currentSeed()));

    if (face_ == Face::Drive) {
        recordingAudio_ = std::make_shared<stage::RecordingAudio>();
        stage::AudioEngine::setShared(recordingAudio_);
    } else {
        // The device, and the mixer with its codecs, open after the first frame: the logo plays
        // nothing. A sound asked for earlier opens them on the spot.
        auto audio = std::make_shared<stage::SdlMixerAudio>(stage::SdlMixerAudio::Opening::Later);
        stage::AudioEngine::setShared(audio);
        afterFirstFrame([weak = std::weak_ptr<stage::SdlMixerAudio>(audio)] {
            if (auto opening = weak.lock()) opening->openDevice();
        });
    }

    std::shared_ptr<stage::HttpClient> curl;
    if (face_ == Face::Play) {
        // libcurl opens after the first frame; what the logo sends waits for it.
        auto later = std::make_shared<stage::CurlHttpClient>(stage::CurlHttpClient::Opening::Later);
        afterFirstFrame([weak = std::weak_ptr<stage::CurlHttpClient>(later)] {
            if (auto opening = weak.lock()) opening->open();
        });
        curl = std::move(later);
    } else {
        curl = std::make_shared<stage::CurlHttpClient>();
    }
    if (wrapHttp_) curl = wrapHttp_(std::move(curl));
    if (face_ == Face::Drive) {
        netRecorder_ = std::make_shared<RecordingHttpClient>(curl);
        stage::HttpClient::setShared(netRecorder_);
    } else {
        stage::HttpClient::setShared(curl);
    }

    if (!options_.embedded && accountUrl_.empty()) {
        stage::logError("kav: no account server; give --embedded or --account-url URL");
    }
    bridge_ = DesktopHostBridge::install(*this);

    stage::Director& director = stage::Director::instance();
    director.setDesignSize({480, 800});
    director.setFrameSize(framePixels);
    director.setAnimationInterval(1.0 / 60.0);

    application_.reset(createApplication());
    if (!application_) return fail("the game made no application object");
    if (!application_->applicationDidFinishLaunching()) return fail("the game's launch failed");
    if (!awaitServers()) return fail("the stand-in servers did not start: " + serversError_);
    return true;
}

bool HostSession::awaitServers() const {
    if (serversStarting_.joinable()) {
        serversStarting_.join();
        if (serversStarted_) {
            accountUrl_ = servers_->accountUrl();
            stage::logDebug("kav: stand-in servers at " + accountUrl_);
        }
    }
    return !servers_ || serversStarted_;
}

const std::string& HostSession::accountUrl() const {
    awaitServers();
    return accountUrl_;
}

void HostSession::enterBackground() {
    if (!application_ || background_) return;
    background_ = true;
    application_->applicationDidEnterBackground();
}

void HostSession::enterForeground() {
    if (!application_ || !background_) return;
    background_ = false;
    application_->applicationWillEnterForeground();
}

void HostSession::syncServerClock() {
    if (servers_ && face_ == Face::Drive) servers_->setClock(static_cast<int64_t>(stage::wallClockSeconds()));
}

void HostSession::shutdown() {
    if (!started_) return;
    started_ = false;
    stage::Director& director = stage::Director::instance();
    // The scenes go first (their exit handlers still see every service), then the application.
    director.end();
    director.mainLoop(0);
    director.setOverlay(nullptr);
    director.setRenderer(nullptr);
    application_.reset();
    director.reset();
    if (bridge_) bridge_->uninstall();
    bridge_.reset();
    // Joins the HTTP worker. Completions it had already posted stay queued and never run: the game
    // that would receive them is gone.
    stage::HttpClient::setShared(nullptr);
    netRecorder_.reset();
    awaitServers();
    if (servers_) servers_->stop();
    servers_.reset();
    stage::AudioEngine::setShared(nullptr);
    stage::SecretStore::setShared(nullptr);
    recordingAudio_.reset();
}

} // namespace kav::desktop
