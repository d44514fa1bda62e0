// The `kav drive` program run against its embedded servers, seen from a test: one JSON command
// in, one answer out, with helpers that read the running screen from the tree, let the network go
// quiet, keep every request and answer seen, and take checked screenshots.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "support/TempFolder.h"

namespace e2e {

using nlohmann::json;

using ::TempFolder;

class KavDrive {
public:
    // Starts `kav drive --embedded --data dataDir` (assets from $KAV_ASSETS when set); with an
    // account URL, `kav drive --account-url URL --data dataDir` against servers already running.
    explicit KavDrive(const std::string& dataDir, const std::string& accountUrl = "");
    // Ends the program if it still runs.
    ~KavDrive();

    bool started() const { return child_.started(); }

    // Sends one command; its parsed answer, or null when none came in time or it was not JSON.
    json send(const json& command);
    // Sends one command and records a test failure unless the answer says "ok".
    json expectOk(const json& command);

    // Lets the network go quiet: a few frames and `wait-net`, again until a `wait-net` had
    // nothing left to deliver (a screen that follows an answer sends its own request a frame later).
    void settle();
    // Runs `seconds` of virtual time.
    void advance(double seconds);

    // The network events since the last call (and adds them to `allNet`).
    std::vector<json> takeNet();
    // Every network event taken so far.
    const std::vector<json>& allNet() const { return allNet_; }
    // The log lines since the last call (and adds them to `allLog`).
    std::vector<std::string> takeLog();
    const std::vector<std::string>& allLog() const { return allLog_; }

    // The running scene as JSON (null on failure); with the host overlay under "overlay".
    json tree();
    // The class of the running scene's screen (its first child); empty when there is none.
    std::string screen();

    // Writes screens/e2e-<name>.png in the test's build folder and checks that it shows a picture
    // rather than one flat colour.
    void shot(const std::string& name);

    // Sends "quit" and returns the program's exit code (-1 when it did not end in time).
    int quit();

private:
    desktoptest::ChildProcess child_;
    std::vector<json> allNet_;
    std::vector<std::string> allLog_;
};

// ---- The tree ----------------------------------------------------------------------------------

// The first node, in tree order, under `root` (itself included) for which `match` holds; null when
// none does. `visibleOnly` skips hidden nodes and everything under them.
const json* findNode(const json& root, const std::function<bool(const json&)>& match, bool visibleOnly = true);
// Every node under `root` for which `match` holds, in tree order.
std::vector<const json*> findNodes(const json& root, const std::function<bool(const json&)>& match,
                                   bool visibleOnly = true);
// Matchers for findNode.
std::function<bool(const json&)> withClass(const std::string& cls);
std::function<bool(const json&)> withTag(int tag);
std::function<bool(const json&)> withFrame(const std::string& frame);
std::function<bool(const json&)> withText(const std::string& text);
// The classes of a node's children, in order.
std::vector<std::string> childClasses(const json& node);
// The centre of a node's world rectangle (design points).
json centreOf(const json& node);

// ---- The network -------------------------------------------------------------------------------

// The first request or completion ("request" / "completion") of `command` in `events`; null when none.
const json* findEvent(const std::vector<json>& events, const std::string& type, int command);
// The bytes of a hex text.
std::string hexToBytes(const std::string& hex);
// The body bytes of a request or completion event.
std::string bodyBytes(const json& event);

// Reads the fields of an answer body after its 8-byte header: texts with a one-byte length (0xFF:
// a two-byte length follows), numbers big-endian. A read past the end gives empty/zero and fails.
class AnswerFields {
public:
    explicit AnswerFields(std::string bytes);
    std::string text();
    int number(); // four bytes
    int byte();   // one byte
    bool failed() const { return failed_; }

private:
    bool take(size_t n);
    std::string bytes_;
    size_t at_ = 8;
    bool failed_ = false;
};

} // namespace e2e
