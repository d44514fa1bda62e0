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
    stage::MainQueue::instance().post(
        [task = std::move(task)]() mutable { stage::MainQueue::instance().post(std::move(task)); });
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
    alive_ = std::make_shared<bool>(true);
    if (options_.embedded) {
        // The servers' address is known from their reserved ports before they start: the driver
        // starts them now beside the game's launch, the window after its first frame (their
        // module and its libraries load meanwhile).
        servers_ = std::make_unique<EmbeddedServers>();
        std::string why;
        if (!servers_->reservePorts(&why)) return fail("the stand-in servers did not start: " + why);
        accountUrl_ = servers_->accountUrl();
        if (face_ == Face::Drive) startServers();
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
        // libcurl opens after the first frame, once the embedded servers listen; what the logo
        // sends waits for it.
        auto later = std::make_shared<stage::CurlHttpClient>(stage::CurlHttpClient::Opening::Later);
        lateHttp_ = later;
        afterFirstFrame([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            if (servers_) {
                startServers();
            } else if (auto http = lateHttp_.lock()) {
                http->open();
            }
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
    if (face_ == Face::Drive && !awaitServers()) return fail(failure_);
    return true;
}

void HostSession::startServers() {
    if (serversStarting_.joinable() || !servers_) return;
    serversStarting_ = std::thread([this, folder = options_.dataDir + "/" + kServerFolderName] {
        serversStarted_ = servers_->start(folder, &serversError_, face_ == Face::Drive, options_.shortTournaments);
        // In the window the HTTP client opens once they listen (or have failed, so that requests
        // fail rather than wait); the failure ends the game.
        stage::MainQueue::instance().post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            if (!awaitServers()) {
                stage::logError("kav: " + failure_);
                stage::Director::instance().end();
            }
            if (auto http = lateHttp_.lock()) http->open();
        });
    });
}

bool HostSession::awaitServers() {
    if (serversStarting_.joinable()) {
        serversStarting_.join();
        if (serversStarted_) {
            stage::logDebug("kav: stand-in servers at " + servers_->accountUrl());
        } else {
            failure_ = "the stand-in servers did not start: " + serversError_;
        }
    }
    return failure_.empty();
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
    alive_.reset();
    if (servers_) servers_->stop();
    servers_.reset();
    stage::AudioEngine::setShared(nullptr);
    stage::SecretStore::setShared(nullptr);
    recordingAudio_.reset();
}

} // namespace kav::desktop
