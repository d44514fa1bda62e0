// What `kav play` and `kav drive` share: the asset folder, the key/value store in the user's data
// folder, audio, the HTTP client, the host bridge, the embedded servers, the director's display and
// the game's application object, set up in that order and taken down in reverse.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "desktop/Options.h"
#include "stage/base/Types.h"

namespace stage {
class Application;
class CurlHttpClient;
class RecordingAudio;
class HttpClient;
class AudioEngine;
} // namespace stage

namespace kav::desktop {

class DesktopHostBridge;
class EmbeddedServers;
class RecordingHttpClient;

enum class Face { Play, Drive };

class HostSession {
public:
    HostSession(HostOptions options, Face face);
    // Shuts down if still running.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Sets everything up and launches the game with the window's size in pixels. False, with
    // `error` saying why, when the data folder, the servers or the game's launch fail.
    bool start(stage::Size framePixels, std::string* error);
    // Ends the game and releases everything in order; safe to call more than once.
    void shutdown();

    // The application goes to the background / returns (window minimised and restored).
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }

    const HostOptions& options() const { return options_; }
    Face face() const { return face_; }
    // The account-server address the host reports to the game.
    const std::string& accountUrl() const { return accountUrl_; }
    // Why the session could not go on after it started ("" while all is well): in the window,
    // the embedded servers start after the first frame and may fail then.
    const std::string& failure() const { return failure_; }
    // The key/value store's file, and the key file its sealed entries are sealed under.
    std::string storePath() const;
    std::string secretKeyPath() const;

    // Replaces the HTTP client the session would make (recording, replay): called once in start()
    // with the session's own client.
    using HttpClientWrapper = std::function<std::shared_ptr<stage::HttpClient>(std::shared_ptr<stage::HttpClient>)>;
    void setHttpClientWrapper(HttpClientWrapper wrapper) { wrapHttp_ = std::move(wrapper); }

    // The headless driver's embedded servers take their time from the driver's clock: call after
    // each frame (nothing in the window or without embedded servers).
    void syncServerClock();

    // The recorders of the headless driver (null in the window).
    RecordingHttpClient* netRecorder() const { return netRecorder_.get(); }
    stage::RecordingAudio* recordingAudio() const { return recordingAudio_.get(); }
    // The desktop host bridge (null before start, after shutdown, and without the game).
    DesktopHostBridge* bridge() const { return bridge_.get(); }

private:
    // Starts the embedded servers on a thread of their own (once).
    void startServers();
    // Waits for the embedded servers' start (if any is under way); false when they did not start.
    bool awaitServers();

    HostOptions options_;
    Face face_;
    std::string accountUrl_;
    std::string failure_;
    // Tasks posted to the main queue run only while this lives (the session's current start).
    std::shared_ptr<bool> alive_;
    std::thread serversStarting_;
    bool serversStarted_ = false;                   // written by serversStarting_ until joined
    std::string serversError_;                      // likewise
    std::weak_ptr<stage::CurlHttpClient> lateHttp_; // the window's client, opened after the first frame
    bool started_ = false;
    bool background_ = false;

    HttpClientWrapper wrapHttp_;
    std::shared_ptr<RecordingHttpClient> netRecorder_;
    std::shared_ptr<stage::RecordingAudio> recordingAudio_;
    std::unique_ptr<EmbeddedServers> servers_;
    std::unique_ptr<DesktopHostBridge> bridge_;
    std::unique_ptr<stage::Application> application_;
};

} // namespace kav::desktop
