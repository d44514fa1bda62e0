// Writes what `kav play --record FILE` records: the window's input on a frame counter, every HTTP
// exchange, and the session's start (seed, wall clock, options, the store as it was). Each line
// is written and flushed as it happens, so a session that crashes keeps everything before it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/replay/RecordingFormat.h"
#include "stage/base/Types.h"
#include "stage/net/HttpClient.h"

namespace stage {
class SecretStore;
}

namespace kav::desktop {

class SessionRecorder {
public:
    ~SessionRecorder();
    // Creates (or empties) the file; false, with `error`, when it cannot be written.
    bool open(const std::string& path, std::string* error);

    // Before the session starts: what it starts from. `store` is the key/value store's text,
    // `secrets` opens its sealed entries (their plain text joins the mask, never the file); it is
    // used only during the call.
    void describeStart(nlohmann::json session, const std::string& storeText, stage::SecretStore* secrets);
    // Once the session has started: writes the start line and whatever the launch already sent.
    void begin(const std::string& accountUrl);

    // The HTTP client the game is to use: `inner`, with each exchange recorded.
    std::shared_ptr<stage::HttpClient> wrap(std::shared_ptr<stage::HttpClient> inner);

    // One frame has run.
    void frameDone() { ++framesDone_; }
    // Input as the game received it (design points).
    void touch(const char* phase, stage::Vec2 at);
    void back();
    // The window was minimised (the game went to the background) or shown again.
    void background();
    void foreground();
    // Text went into the focused input (call after it went in).
    void typed(const std::string& text);
    void erased();
    void submitted();
    // The window closes: the frames since the last line, then the scene tree the window ended on.
    void end(nlohmann::json tree);
    // Writes the frames that ran since the last line.
    void finish();

    const std::string& path() const { return path_; }

private:
    class Client;
    void request(int n, const stage::HttpRequest& request);
    void answer(int n, const stage::HttpResponse& response);
    void noteFocusedPassword();
    void noteStoredSecrets();
    void write(nlohmann::json line);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool begun_ = false;
    nlohmann::json start_;
    std::vector<std::string> held_; // lines made before the start line could be written
    long framesDone_ = 0, framesWritten_ = 0;
    SecretMask mask_;
    std::vector<std::string> sealedSeen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kav::desktop
