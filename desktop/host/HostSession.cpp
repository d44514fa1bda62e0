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

HostSession::HostSession(HostOptions options, Face face) : options_(std::move(options)), face_(face) {}

HostSession::~HostSession() { shutdown(); }

std::string HostSession::storePath() const { return options_.dataDir + "/" + kStoreFileName; }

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
    stage::KeyValueStore::instance().open(storePath());
    // The remembered password is sealed under a key that lives beside the store, not in it.
    stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(options_.dataDir + "/" + kSecretKeyFileName));

    if (face_ == Face::Drive) {
        recordingAudio_ = std::make_shared<stage::RecordingAudio>();
        stage::AudioEngine::setShared(recordingAudio_);
    } else {
        stage::AudioEngine::setShared(std::make_shared<stage::SdlMixerAudio>());
    }

    auto curl = std::make_shared<stage::CurlHttpClient>();
    if (face_ == Face::Drive) {
        netRecorder_ = std::make_shared<RecordingHttpClient>(curl);
        stage::HttpClient::setShared(netRecorder_);
    } else {
        stage::HttpClient::setShared(curl);
    }

    accountUrl_ = options_.accountUrl;
    if (options_.embedded) {
        servers_ = std::make_unique<EmbeddedServers>();
        std::string why;
        if (!servers_->start(options_.dataDir + "/" + kServerFolderName, &why, face_ == Face::Drive, options_.shortTournaments)) {
            return fail("the stand-in servers did not start: " + why);
        }
        accountUrl_ = servers_->accountUrl();
        stage::logDebug("kav: stand-in servers at " + accountUrl_);
    }

    if (accountUrl_.empty()) {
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
    return true;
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
    if (servers_) servers_->stop();
    servers_.reset();
    stage::AudioEngine::setShared(nullptr);
    stage::SecretStore::setShared(nullptr);
    recordingAudio_.reset();
}

} // namespace kav::desktop
