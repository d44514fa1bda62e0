// `kav drive --replay FILE`: reads a recorded session, prepares a data folder like the one it
// started from, and plays its input on the virtual clock while its answers stand in for the
// network. Every request the game sends is compared with the recorded one; the first difference
// stops the replay and says which request and which byte.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/Options.h"
#include "stage/net/HttpClient.h"

namespace kav::desktop {

class Driver;

struct Recording {
    nlohmann::json start;                 // the "session" line
    std::vector<nlohmann::json> lines;    // every whole line after it
    std::vector<nlohmann::json> requests; // the "request" lines by their number
    bool cutShort = false;                // the file ended inside a line (a killed session); that line is left out
};

// Reads a recording; nothing, with `error`, when the file is missing or its first line is not a
// session start. A last line without its line break is dropped; a bad whole line is an error.
std::optional<Recording> readRecording(const std::string& path, std::string* error);
// The same for a recording's text; `path` names it in the messages.
std::optional<Recording> parseRecording(const std::string& text, const std::string& path, std::string* error);

// The options a replay runs with: the recorded ones, over `given` (its folders, --live servers).
HostOptions replayOptions(const Recording& recording, const HostOptions& given);
// Writes the recorded store into the data folder (sealed entries as stand-ins under the folder's
// own key); false with `error` when it cannot.
bool prepareReplayData(const Recording& recording, const std::string& dataDir, const std::string& keyPath,
                       std::string* error);

class ReplayHttpClient;

class SessionReplayer {
public:
    // `live`: requests go to `inner` and its answers are delivered at the recorded frames.
    SessionReplayer(Recording recording, bool live);
    ~SessionReplayer();
    // The client the session is to use in place of (or, live, around) its own.
    std::shared_ptr<stage::HttpClient> wrap(std::shared_ptr<stage::HttpClient> inner);
    // Plays the recording through the driver; the answer line says how it went.
    nlohmann::json run(Driver& driver);

private:
    Recording recording_;
    bool live_;
    std::shared_ptr<ReplayHttpClient> client_;
};

} // namespace kav::desktop
