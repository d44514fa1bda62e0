// The driver's command loop and its commands.
#include "desktop/driver/Driver.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "desktop/driver/NodeFinder.h"
#include "desktop/driver/SceneJson.h"
#include "desktop/driver/DriverHostParts.h"
#include "desktop/host/HostSession.h"
#include "desktop/host/RecordingHttpClient.h"
#include "desktop/host/TextInputs.h"
#include "stage/audio/RecordingAudio.h"
#include "stage/base/MainQueue.h"
#include "stage/net/HttpClient.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/services/KeyValueStore.h"
#include "stage/services/ReadFile.h"

namespace kav::desktop {
using nlohmann::json;

namespace {

// Runs the headless command loop: one JSON object in per line, one JSON answer out. run passes
// each line to handleLine, which parses it and turns command errors into answers with "ok" false;
// handle finds the name in the commands table and calls its member function. The commands work on
// the shared Director and on the host session, and they move virtual time through runFrame. Touch
// and key commands other than drag run no frame themselves, so a script usually follows them with
// frames or advance.
constexpr double kFrameSeconds = 1.0 / 60.0;
// One command may run at most a day of virtual time (5 184 000 frames).
constexpr double kMaxAdvanceSeconds = 24 * 3600.0;
constexpr long kMaxFrames = static_cast<long>(kMaxAdvanceSeconds * 60);
// The driver's finger.
constexpr int kTouchId = 0;

// A command that cannot be carried out; its message becomes the answer's "error".
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Adds "ok" to the fields of a successful answer. The argument must be an object, which a braced
// list of name and value pairs becomes; setting a string key on a JSON array would throw.
json ok(json fields = json::object()) {
    fields["ok"] = true;
    return fields;
}

json failure(const std::string& why) { return {{"ok", false}, {"error", why}}; }

double numberField(const json& c, const char* name) {
    auto it = c.find(name);
    if (it == c.end()) throw CommandError(std::string("missing \"") + name + "\"");
    if (!it->is_number()) throw CommandError(std::string("\"") + name + "\" must be a number");
    double v = it->get<double>();
    // A NaN would pass range tests such as "seconds < 0 || seconds > limit", because both
    // comparisons are false for it.
    if (!std::isfinite(v)) throw CommandError(std::string("\"") + name + "\" must be finite");
    return v;
}

// Reads a required integer with both bounds included. The test is on the JSON type, so 3 passes
// while 3.0 and "3" are refused.
long wholeField(const json& c, const char* name, long low, long high) {
    auto it = c.find(name);
    if (it == c.end()) throw CommandError(std::string("missing \"") + name + "\"");
    if (!it->is_number_integer()) throw CommandError(std::string("\"") + name + "\" must be a whole number");
    long long v = it->get<long long>();
    if (v < low || v > high) {
        throw CommandError(std::string("\"") + name + "\" must be between " + std::to_string(low) + " and " +
                           std::to_string(high));
    }
    return static_cast<long>(v);
}

std::string stringField(const json& c, const char* name) {
    auto it = c.find(name);
    if (it == c.end()) throw CommandError(std::string("missing \"") + name + "\"");
    if (!it->is_string()) throw CommandError(std::string("\"") + name + "\" must be a string");
    return it->get<std::string>();
}

stage::Vec2 pointField(const json& c, const char* xName, const char* yName) {
    return {static_cast<float>(numberField(c, xName)), static_cast<float>(numberField(c, yName))};
}

// Tries bool and int first; the final std::get throws unless the value holds the string
// alternative, so a new alternative in Value needs its own test here.
json valueToJson(const stage::KeyValueStore::Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b;
    if (const int* i = std::get_if<int>(&value)) return *i;
    return std::get<std::string>(value);
}

// Gives null for a missing number, so that the key is present in each event and scripts need not
// test for it.
json optionalInt(const std::optional<int>& v) { return v ? json(*v) : json(nullptr); }

// What the clock commands answer: frames run, the virtual time now, and whether the game has ended.
json timeAnswer(long framesRun) {
    const stage::Director& director = stage::Director::instance();
    return ok({{"frames", framesRun}, {"time", director.totalTime()}, {"ended", director.hasEnded()}});
}

} // namespace

Driver::Driver(HostSession& session) : session_(session) {}

// runFrame hands the Director a pointer to this object's nullRenderer_. The Director outlives the
// driver, so the pointer is taken back before the member goes away.
Driver::~Driver() { stage::Director::instance().setRenderer(nullptr); }

// Runs one frame with a fixed step of 1/60 s, however long it really takes: 600 calls are ten
// virtual seconds. The server clock is synchronised after the frame, when the Director's time has
// moved.
void Driver::runFrame() {
    stage::Director& director = stage::Director::instance();
    director.setRenderer(&nullRenderer_);
    director.mainLoop(kFrameSeconds);
    session_.syncServerClock();
}

// Returns 0 even when commands failed, since failures are told in the answers. quit_ is tested
// before reading, so the quit command still gets its answer and the lines after it stay unread.
int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        // Input with CRLF line ends leaves a '\r' that getline does not remove.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line gets no answer, so a script that pairs lines with answers must not count
        // it.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        json answer = handleLine(line);
        // Texts from the game may hold bytes that are not UTF-8; they are replaced, never fatal.
        out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
        // A script on the other end of a pipe may wait for this answer before it sends the next
        // command; without the flush both sides could wait for ever.
        out.flush();
    }
    return 0;
}

json Driver::handleLine(const std::string& line) {
    // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
    json command = json::parse(line, nullptr, false);
    // The echo is cut at 200 bytes, perhaps in the middle of a UTF-8 character; the replacing dump
    // in run copes with that.
    if (command.is_discarded()) return failure("not a JSON line: " + line.substr(0, 200));
    if (!command.is_object()) return failure("a command is a JSON object like {\"cmd\":\"tree\"}");
    try {
        // Only CommandError and JSON errors become answers; any other exception leaves run. A
        // failed command is not undone: frames it ran before throwing stay run.
        return handle(command);
    } catch (const CommandError& e) {
        return failure(e.what());
    } catch (const json::exception& e) {
        return failure(std::string("bad command: ") + e.what());
    }
}

// The driver's commands by name. A new command is one row here and one member function.
const std::vector<Driver::Command>& Driver::commands() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Names must be unique, because handle takes the first row that matches.
    static const std::vector<Command> table = {
        {"frames", &Driver::frames},
        {"advance", &Driver::advance},
        {"touch", &Driver::touch},
        {"touch-down", &Driver::touchDown},
        {"touch-move", &Driver::touchMove},
        {"touch-up", &Driver::touchUp},
        {"tap", &Driver::tap},
        {"drag", &Driver::drag},
        {"back", &Driver::back},
        {"type", &Driver::type},
        {"background", &Driver::background},
        {"foreground", &Driver::foreground},
        {"erase", &Driver::erase},
        {"submit", &Driver::submit},
        {"tree", &Driver::tree},
        {"shot", &Driver::shot},
        {"log", &Driver::log},
        {"host", &Driver::host},
        {"host-call", &Driver::hostCall},
        {"audio", &Driver::audio},
        {"store", &Driver::store},
        {"net", &Driver::net},
        {"wait-net", &Driver::waitNet},
        {"quit", &Driver::quit},
    };
    return table;
}

json Driver::handle(const json& c) {
    auto it = c.find("cmd");
    // The type is tested before the get, so {"cmd":5} gives this message rather than a JSON type
    // error.
    if (it == c.end() || !it->is_string()) throw CommandError("missing \"cmd\" (a string)");
    const std::string name = it->get<std::string>();
    for (const Command& command : commands()) {
        if (name == command.name) return (this->*command.run)(c);
    }
    throw CommandError("unknown command '" + name + "'");
}

json Driver::quit(const json&) {
    quit_ = true;
    return ok();
}

// ---- Time -----------------------------------------------------------------------------------

json Driver::frames(const json& c) {
    // Zero is allowed and is a way to read the time and the ended flag without moving the game.
    long n = wholeField(c, "n", 0, kMaxFrames);
    // The count is run in full even if the game ends on the way; the answer's "ended" tells the
    // script.
    for (long i = 0; i < n; ++i) runFrame();
    return timeAnswer(n);
}

json Driver::advance(const json& c) {
    double seconds = numberField(c, "seconds");
    if (seconds < 0 || seconds > kMaxAdvanceSeconds) {
        throw CommandError("\"seconds\" must be between 0 and " +
                           std::to_string(static_cast<long>(kMaxAdvanceSeconds)));
    }
    // Rounds to the nearest frame, as a product just below a whole number would lose a frame if
    // cut off. 0.01 s is 0.6 frames and runs one; 0.008 s is 0.48 and runs none, so many tiny
    // advances can add up to no time at all.
    long n = std::lround(seconds * 60.0);
    for (long i = 0; i < n; ++i) runFrame();
    return timeAnswer(n);
}

// ---- Input ----------------------------------------------------------------------------------

json Driver::touch(const json& c) {
    stage::Vec2 p = pointField(c, "x", "y");
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    // Both phases go out at the same point with no frame between them, so the game sees a press
    // and release at one moment of virtual time.
    touches.touchBegan(kTouchId, p);
    touches.touchEnded(kTouchId, p);
    return ok({{"x", p.x}, {"y", p.y}});
}

// The finger's three phases one at a time, as a window's mouse gives them (recorded sessions).
json Driver::touchDown(const json& c) {
    stage::Vec2 p = pointField(c, "x", "y");
    stage::Director::instance().touchDispatcher().touchBegan(kTouchId, p);
    return ok();
}

// Uses the same touch id as touchDown and touchUp, which makes the three one finger's gesture. No
// frame runs here, so a script that wants the motion to take time puts frames between the moves.
json Driver::touchMove(const json& c) {
    stage::Vec2 p = pointField(c, "x", "y");
    stage::Director::instance().touchDispatcher().touchMoved(kTouchId, p);
    return ok();
}

json Driver::touchUp(const json& c) {
    stage::Vec2 p = pointField(c, "x", "y");
    stage::Director::instance().touchDispatcher().touchEnded(kTouchId, p);
    return ok();
}

// Finds visible nodes by one property and touches the centre of one of them. Everything that can
// be refused is checked before the first touch, so a failed tap leaves the game untouched.
json Driver::tap(const json& c) {
    NodeQuery query;
    // Counts the properties given, because a second one would silently overwrite the query: "tag"
    // with "text" makes 2 and is refused, as is 0.
    int given = 0;
    if (c.contains("tag")) {
        query.kind = NodeQuery::Kind::Tag;
        // The bounds are those of a 32-bit int, so the cast loses nothing; negative tags can be
        // searched for too.
        query.tag = static_cast<int>(wholeField(c, "tag", INT32_MIN, INT32_MAX));
        ++given;
    }
    if (c.contains("frame")) {
        query.kind = NodeQuery::Kind::Frame;
        query.name = stringField(c, "frame");
        ++given;
    }
    if (c.contains("text")) {
        query.kind = NodeQuery::Kind::Text;
        query.name = stringField(c, "text");
        ++given;
    }
    if (given != 1) throw CommandError("tap needs exactly one of \"tag\", \"frame\" or \"text\"");

    stage::Director& director = stage::Director::instance();
    std::vector<stage::Node*> matches = findVisibleNodes(director.runningScene(), query);
    // Overlay matches are appended after the scene's, which makes them win when no index is given.
    for (stage::Node* n : findVisibleNodes(director.overlay(), query)) matches.push_back(n);
    // Must come before the size() - 1 below, which would wrap round to a huge index on an empty
    // list.
    if (matches.empty()) throw CommandError("no visible node with " + query.describe());

    size_t chosen = matches.size() - 1; // the topmost: drawn last
    if (c.contains("index")) {
        long index = wholeField(c, "index", 0, INT32_MAX);
        // Indexes count from 0 in the order of the combined list: with three matches 0 to 2 are
        // accepted, and 2 is what the default picks.
        if (static_cast<size_t>(index) >= matches.size()) {
            throw CommandError("index " + std::to_string(index) + " is past the " + std::to_string(matches.size()) +
                               " visible nodes with " + query.describe());
        }
        chosen = static_cast<size_t>(index);
    }
    stage::Node* node = matches[chosen];
    stage::Rect box = node->worldBoundingBox();
    // The dispatcher is given only this point, not the node, so something else lying over the
    // centre may receive the touch.
    stage::Vec2 p{box.midX(), box.midY()};
    // Read before the tap: the tap may remove (and free) the node.
    std::string tappedClass = node->className();
    stage::TouchDispatcher& touches = director.touchDispatcher();
    touches.touchBegan(kTouchId, p);
    touches.touchEnded(kTouchId, p);
    // "matches" shows a script that its query was ambiguous, and "index" is the value to send to
    // pick the same node again.
    return ok({{"x", p.x}, {"y", p.y}, {"class", tappedClass}, {"matches", matches.size()}, {"index", chosen}});
}

json Driver::drag(const json& c) {
    stage::Vec2 from = pointField(c, "x1", "y1");
    stage::Vec2 to = pointField(c, "x2", "y2");
    // At least one step is required, as the loop divides by steps.
    long steps = c.contains("steps") ? wholeField(c, "steps", 1, 10000) : 10;
    stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
    // A frame passes between events, as with a real finger, so scroll views see the motion's pace.
    touches.touchBegan(kTouchId, from);
    // One frame after the press and one after each move make steps + 1 frames in all: the default
    // 10 steps take 11 frames, about 0.18 s of virtual time. No frame follows the release.
    runFrame();
    for (long i = 1; i <= steps; ++i) {
        // t runs from 1/steps to 1, so the starting point is not sent twice: from x 0 to 100 in 4
        // steps the moves go to 25, 50, 75 and 100.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touches.touchMoved(kTouchId, from + (to - from) * t);
        runFrame();
    }
    touches.touchEnded(kTouchId, to);
    return ok({{"steps", steps}});
}

json Driver::back(const json&) {
    stage::Director::instance().keyDispatcher().dispatchBack();
    return ok();
}

// The host's notifications of a window minimised and shown again (once each: a second one in a
// row changes nothing).
json Driver::background(const json&) {
    session_.enterBackground();
    return ok({{"background", session_.inBackground()}});
}

json Driver::foreground(const json&) {
    session_.enterForeground();
    return ok({{"background", session_.inBackground()}});
}

json Driver::type(const json& c) {
    std::string text = stringField(c, "text");
    std::string why;
    if (!typeIntoFocusedInput(text, &why)) throw CommandError(why);
    return ok();
}

json Driver::erase(const json&) {
    if (!deleteBackwardInFocused()) throw CommandError("no text input has the focus");
    return ok();
}

json Driver::submit(const json&) {
    if (!submitFocused()) throw CommandError("no text input has the focus");
    return ok();
}

// ---- Inspection -----------------------------------------------------------------------------

json Driver::tree(const json&) {
    stage::Director& director = stage::Director::instance();
    json answer = ok({{"tree", nodeToJson(director.runningScene())}});
    // The key is left out when there is no overlay, so scripts must test for it.
    if (director.overlay()) answer["overlay"] = nodeToJson(director.overlay());
    return answer;
}

json Driver::shot(const json& c) {
    std::string path = stringField(c, "path");
    if (path.empty()) throw CommandError("\"path\" must name a file");
    std::string why;
    if (!writeScreenshot(path, &why)) throw CommandError(why);
    // The size is fixed, the same 480 by 800 that runDriveFace starts the session with.
    return ok({{"path", path}, {"width", 480}, {"height", 800}});
}

json Driver::log(const json&) {
    json lines = json::array();
    for (std::string& line : log_.takeLines()) lines.push_back(std::move(line));
    return ok({{"lines", std::move(lines)}});
}

json Driver::host(const json&) {
    std::string why;
    json calls = json::array();
    if (!takeHostCalls(session_, calls, &why)) throw CommandError(why);
    return ok({{"calls", std::move(calls)}});
}

json Driver::hostCall(const json& c) {
    std::string name = stringField(c, "name");
    std::vector<std::string> args;
    // "args" may be absent, which means an empty list. Elements are not converted: 5 is refused
    // and must be sent as "5". The whole array is checked before the call is delivered.
    if (auto it = c.find("args"); it != c.end()) {
        if (!it->is_array()) throw CommandError("\"args\" must be an array of strings");
        for (const json& a : *it) {
            if (!a.is_string()) throw CommandError("\"args\" must be an array of strings");
            args.push_back(a.get<std::string>());
        }
    }
    std::string why;
    if (!deliverHostCall(session_, name, args, &why)) throw CommandError(why);
    return ok();
}

json Driver::audio(const json&) {
    stage::RecordingAudio* recorder = session_.recordingAudio();
    // An error rather than an empty list, so that a script can tell "not recorded" from "nothing
    // was played".
    if (!recorder) throw CommandError("audio is not recorded in this face");
    json calls = json::array();
    for (std::string& call : recorder->takeCalls()) calls.push_back(std::move(call));
    return ok({{"calls", std::move(calls)}});
}

json Driver::store(const json&) {
    json entries = json::object();
    // Reads the store's file rather than the game's memory, so a change appears only once it has
    // been written. A file that cannot be read gives an empty object, not an error.
    if (std::optional<std::string> text = stage::readWholeFile(session_.storePath())) {
        for (const auto& [key, value] : stage::KeyValueStore::parse(*text)) entries[key] = valueToJson(value);
    }
    return ok({{"store", std::move(entries)}, {"path", session_.storePath()}});
}

// ---- Network --------------------------------------------------------------------------------

json Driver::net(const json&) {
    RecordingHttpClient* recorder = session_.netRecorder();
    if (!recorder) throw CommandError("the network is not recorded in this face");
    json events = json::array();
    for (const NetEvent& e : recorder->takeEvents()) {
        if (e.kind == NetEvent::Kind::Request) {
            // Bodies are written as hex because they may hold arbitrary bytes, which a JSON string
            // cannot carry unchanged.
            events.push_back(
                {{"type", "request"}, {"url", e.url}, {"command", optionalInt(e.command)}, {"body", toHex(e.body)}});
        } else {
            json done = {{"type", "completion"},
                         {"code", e.code},
                         {"http", e.http},
                         {"command", optionalInt(e.command)},
                         {"status", optionalInt(e.status)},
                         {"body", toHex(e.body)}};
            // "error" appears only in completions that have a text for it.
            if (!e.error.empty()) done["error"] = e.error;
            events.push_back(std::move(done));
        }
    }
    return ok({{"events", std::move(events)}});
}

json Driver::waitNet(const json& c) {
    double timeout = c.contains("timeout") ? numberField(c, "timeout") : 10.0;
    if (timeout < 0 || timeout > 3600) throw CommandError("\"timeout\" must be between 0 and 3600 seconds");
    using Clock = std::chrono::steady_clock;
    // The timeout is real time, not virtual: the servers answer at their own pace. steady_clock is
    // not moved by changes to the system's time, and the cast is needed to turn fractional seconds
    // into the clock's own unit.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    long framesRun = 0;
    for (;;) {
        bool queued = stage::MainQueue::instance().pending() > 0;
        // Done only when no work is queued and no request is pending. This comes before the
        // deadline test, so a timeout of 0 succeeds on an idle network.
        if (!queued && stage::HttpClient::shared().pending() == 0) break;
        if (Clock::now() >= deadline) {
            throw CommandError("timed out after " + std::to_string(timeout) + " s with " +
                               std::to_string(stage::HttpClient::shared().pending()) + " requests pending");
        }
        if (queued) {
            // Completions reach the game only on a frame: run one whenever work has been queued.
            runFrame();
            ++framesRun;
        } else {
            // No frame runs while only requests are pending, so a slow server does not make
            // virtual time pass; the short sleep keeps the loop from using a whole processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The frame count tells how far the wait moved the game: 3 frames are 0.05 s of virtual time.
    return timeAnswer(framesRun);
}

} // namespace kav::desktop
