// The session replayer.
#include "desktop/replay/SessionReplayer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "desktop/driver/Driver.h"
#include "desktop/driver/SceneJson.h"
#include "desktop/host/RecordingHttpClient.h"
#include "desktop/replay/RecordingFormat.h"
#include "stage/base/MainQueue.h"
#include "stage/crypto/SecretStore.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/services/AtomicFile.h"
#include "stage/services/KeyValueStore.h"

namespace kav::desktop {
using nlohmann::json;

namespace {

// How long a live replay waits for a server's answer that the recording had by then.
constexpr double kLiveAnswerSeconds = 30;
// A day of frames: more in one line is no recording of ours.
constexpr long kMostFramesALine = 24L * 3600 * 60;

// Two digits, high half first: 0x3f gives "3f".
std::string hexByte(uint8_t b) {
    static const char digits[] = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
}

// Empty when packetField16 finds no value, so callers can join the result into a message without a
// check.
std::string describeCommand(const std::vector<uint8_t>& body) {
    std::optional<int> command = packetField16(body, 2);
    return command ? " (command " + std::to_string(*command) + ")" : std::string();
}

// Where two scene trees first part, as a path of child indexes and class names; empty when equal.
std::string firstTreeDifference(const json& want, const json& got, const std::string& path) {
    // Each level adds its class name, and the recursion adds the child's index, giving paths such
    // as "/Scene[2]/Label".
    const std::string here = path + "/" + want.value("class", std::string("?"));
    // This loop goes over the recorded node's keys; a key that only the replayed node has is
    // caught by the comparison at the end.
    for (auto it = want.begin(); it != want.end(); ++it) {
        // Children are left to the recursion, which can name the exact node instead of dumping the
        // whole subtree.
        if (it.key() == "children") continue;
        if (!got.contains(it.key()) || got[it.key()] != it.value()) {
            return here + " " + it.key() + ": window " + it.value().dump() + ", replay " +
                   (got.contains(it.key()) ? got[it.key()].dump() : std::string("none"));
        }
    }
    // A named empty array, because the references below must stay valid when a node has no
    // children entry.
    const json none = json::array();
    const json& a = want.contains("children") ? want["children"] : none;
    const json& b = got.contains("children") ? got["children"] : none;
    // The children both sides have are compared before the counts, so a changed node is reported
    // ahead of a missing or extra one after it.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        std::string d = firstTreeDifference(a[i], b[i], here + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
    }
    if (a.size() != b.size()) {
        return here + ": window " + std::to_string(a.size()) + " children, replay " + std::to_string(b.size());
    }
    // Reached when the recorded keys and the children all match but the replayed node has a key of
    // its own.
    if (want != got) return here + ": the nodes differ";
    return {};
}

} // namespace

// Checks each request against the recording and delivers the recorded (or, live, the held
// server's) answer when the replay reaches the line where the game received it.
class ReplayHttpClient final : public stage::HttpClient {
public:
    // Keeps a reference to the recording, which must therefore outlive this client. A null `live`
    // means that the answers come from the file.
    ReplayHttpClient(const Recording& recording, std::shared_ptr<stage::HttpClient> live)
        : recording_(recording), live_(std::move(live)), fake_(std::make_shared<stage::FakeHttpClient>()) {}

    // Compares the request at once but holds its answer back until deliver is called for the same
    // number. Without a live server the fake client keeps the request, and since each one is
    // passed to it in order, its numbering matches `n`.
    void post(stage::HttpRequest request, stage::HttpCompletion done) override {
        const size_t n = sent_++;
        compare(n, request);
        if (!live_) {
            fake_->post(std::move(request), std::move(done));
            return;
        }
        held_.resize(std::max(held_.size(), n + 1));
        // The slot lives on the heap because held_ may be reallocated by later requests while the
        // server's callback still points at it. It is stored before the request is sent, so even
        // an immediate answer has its place.
        auto slot = std::make_shared<std::optional<stage::HttpResponse>>();
        held_[n] = {slot, std::move(done)};
        live_->post(std::move(request), [slot](const stage::HttpResponse& r) { *slot = r; });
    }
    // In a live replay an answer queued by deliver counts as pending until its callback starts.
    int pending() const override { return live_ ? live_->pending() + waiting_ : fake_->pending(); }

    // Answers request `n`; false with `error` when the game never sent it.
    bool deliver(size_t n, const json& line, std::string* error) {
        // An answer can only go to a request already sent: with 3 sent, the numbers 0 to 2 are
        // accepted.
        if (n >= sent_) {
            *error = "request " + std::to_string(n) + " was recorded but the game never sent it";
            return false;
        }
        if (!live_) {
            std::optional<std::vector<uint8_t>> body = fromHex(line.value("body", std::string()));
            if (!body) {
                *error = "the answer to request " + std::to_string(n) + " has a body that is not hexadecimal";
                return false;
            }
            stage::HttpResponse r;
            // A field missing from the line falls back to a failed answer with status 0 and no
            // error text.
            r.succeeded = line.value("ok", false);
            r.httpStatus = line.value("http", 0L);
            r.errorText = line.value("error", std::string());
            r.body = std::move(*body);
            fake_->respond(n, std::move(r));
            return true;
        }
        // The server's own answer, once it has come, at the frame the recording had its answer.
        Held& held = held_[n];
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(static_cast<int>(kLiveAnswerSeconds));
        // Real time passes here while the game's frames stand still. The main queue is drained on
        // each round so that an answer arriving through it can reach the slot; the short sleep
        // keeps the wait from spinning.
        while (!*held.slot && Clock::now() < deadline) {
            stage::MainQueue::instance().drain();
            if (!*held.slot) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!*held.slot) {
            *error = "the server did not answer request " + std::to_string(n) + " within " +
                     std::to_string(static_cast<int>(kLiveAnswerSeconds)) + " s";
            return false;
        }
        // The callback is queued rather than called from here, so the game handles the answer when
        // the main queue next runs. The queued work uses this client, which must still exist then.
        ++waiting_;
        stage::MainQueue::instance().post([this, response = **held.slot, done = std::move(held.done)] {
            --waiting_;
            if (done) done(response);
        });
        return true;
    }

    size_t sent() const { return sent_; }
    // The first difference from the recording (null when none), and how many requests differed.
    const json& firstDifference() const { return difference_; }
    // Counts requests that differ, not single bytes: one with several wrong bytes adds 1.
    int differences() const { return differences_; }

private:
    struct Held {
        std::shared_ptr<std::optional<stage::HttpResponse>> slot;
        stage::HttpCompletion done;
    };

    // Looks for a missing counterpart, then another address, then other bytes, and reports the
    // first that applies. A difference is only noted here; the request still goes on, and run
    // decides whether to stop.
    void compare(size_t n, const stage::HttpRequest& request) {
        json found;
        // A null entry is a gap in the recorded numbers and is treated like a number past the end.
        if (n >= recording_.requests.size() || recording_.requests[n].is_null()) {
            found = {{"request", n},
                     {"message", "request " + std::to_string(n) + describeCommand(request.body) +
                                     " was sent but the recording has no such request"}};
        } else {
            const json& recorded = recording_.requests[n];
            // A recorded body that is not hexadecimal counts as empty.
            std::vector<uint8_t> want = fromHex(recorded.value("body", std::string())).value_or(std::vector<uint8_t>{});
            const std::vector<uint8_t>& got = request.body;
            std::string url = recorded.value("url", std::string());
            // Addresses are not compared in a live replay, which may talk to other servers than
            // the recorded session did.
            if (!live_ && url != request.url) {
                found = {{"request", n},
                         {"message", "request " + std::to_string(n) + describeCommand(got) + " went to " + request.url +
                                         ", the recording's to " + url}};
            } else if (want != got) {
                // Ends at the first differing byte or at the end of the shorter body. Recorded 0a
                // 1b 2c against sent 0a 1b 3d gives byte 2, "recorded 2c, sent 3d"; if only 0a 1b
                // was sent, it is still byte 2, with "end of body" as the sent part.
                size_t at = 0;
                while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
                std::string recordedByte = at < want.size() ? hexByte(want[at]) : "end of body";
                std::string sentByte = at < got.size() ? hexByte(got[at]) : "end of body";
                found = {{"request", n},
                         {"byte", at},
                         {"message", "request " + std::to_string(n) + describeCommand(want) +
                                         " differs from the recording at byte " + std::to_string(at) + ": recorded " +
                                         recordedByte + ", sent " + sentByte}};
            }
        }
        if (found.is_null()) return;
        ++differences_;
        // Later differences often follow from the first, so only that one is kept in full while
        // the rest are counted.
        if (difference_.is_null()) difference_ = std::move(found);
    }

    const Recording& recording_;
    std::shared_ptr<stage::HttpClient> live_;
    std::shared_ptr<stage::FakeHttpClient> fake_;
    std::vector<Held> held_;
    size_t sent_ = 0;
    int waiting_ = 0;
    json difference_;
    int differences_ = 0;
};

// `error` must not be null here or in parseRecording, as both write to it without a check.
std::optional<Recording> readRecording(const std::string& path, std::string* error) {
    // Binary mode keeps line endings as they are in the file; a carriage return before the break
    // is plain whitespace to the JSON parser.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the recording " + path;
        return std::nullopt;
    }
    std::stringstream all;
    all << in.rdbuf();
    return parseRecording(all.str(), path, error);
}

// Takes one line at a time: the first that is not blank must be the session start, and the others
// are kept in file order. Request lines are also filed under their number, so that a request can
// be looked up when the game sends it.
std::optional<Recording> parseRecording(const std::string& text, const std::string& path, std::string* error) {
    Recording r;
    size_t begin = 0, number = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        // A missing line break marks the line as unfinished even if its JSON happens to be whole.
        if (end == std::string::npos) {
            r.cutShort = true; // the session was cut off while writing this line
            break;
        }
        std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        // Blank lines are skipped but still counted, so the numbers in error messages match the
        // file.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Parsed without exceptions: bad JSON gives a discarded value, which the next check turns
        // into an error.
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
            *error = path + ":" + std::to_string(number) + ": not a recorded command";
            return std::nullopt;
        }
        if (r.start.is_null()) {
            if (parsed["cmd"] != "session" || parsed.value("format", 0) != kRecordingFormat) {
                *error = path + " is not a recorded session (its first line is no session start of format " +
                         std::to_string(kRecordingFormat) + ")";
                return std::nullopt;
            }
            r.start = std::move(parsed);
            continue;
        }
        if (parsed["cmd"] == "request") {
            long n = parsed.value("n", -1L);
            // The upper bound keeps a damaged number from growing the table below to a huge size.
            if (n < 0 || n > 10000000) {
                *error = path + ":" + std::to_string(number) + ": a request without its number";
                return std::nullopt;
            }
            // Numbers need not be in order. With only 0 and 2 in the file the table has three
            // entries and number 1 stays null; a repeated number replaces the earlier entry.
            if (r.requests.size() <= static_cast<size_t>(n)) r.requests.resize(static_cast<size_t>(n) + 1);
            r.requests[static_cast<size_t>(n)] = parsed;
        }
        r.lines.push_back(std::move(parsed));
    }
    if (r.start.is_null()) {
        *error = path + " holds no session start";
        return std::nullopt;
    }
    return r;
}

// Starts from `given` and overrides what the recording states, so a field missing from the start
// line keeps its given value.
HostOptions replayOptions(const Recording& recording, const HostOptions& given) {
    HostOptions o = given;
    const json& s = recording.start;
    o.channel = s.value("channel", o.channel);
    o.version = s.value("version", o.version);
    // Taken over only as a pair of two strings; any other shape leaves the given location
    // untouched.
    if (s.contains("location") && s["location"].is_array() && s["location"].size() == 2 &&
        s["location"][0].is_string() && s["location"][1].is_string()) {
        o.locationFirst = s["location"][0].get<std::string>();
        o.locationSecond = s["location"][1].get<std::string>();
    }
    if (s.contains("seed") && s["seed"].is_number_unsigned()) o.seed = s["seed"].get<uint64_t>();
    // A live replay keeps the given servers, since its answers really come from them.
    if (!given.live) {
        // The game is to address the same servers, whose answers come from the file.
        o.accountUrl = s.value("accountUrl", std::string());
        o.embedded = false;
    }
    return o;
}

// Rebuilds the store from the start line and writes it as one file. Values of another shape than
// those handled here are left out.
bool prepareReplayData(const Recording& recording, const std::string& dataDir, const std::string& keyPath,
                       std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // This form reports through the error code instead of throwing; the returned result is that of
    // the store's write.
    fs::create_directories(dataDir, ec);
    stage::KeyFileSecretStore key(keyPath);
    std::map<std::string, stage::KeyValueStore::Value> entries;
    const json store = recording.start.value("store", json::object());
    for (auto it = store.begin(); it != store.end(); ++it) {
        const json& v = it.value();
        if (v.is_boolean()) {
            entries[it.key()] = v.get<bool>();
        } else if (v.is_number_integer()) {
            entries[it.key()] = v.get<int>();
        } else if (v.is_string()) {
            entries[it.key()] = v.get<std::string>();
        } else if (v.is_object() && v.contains("sealed") && v["sealed"].is_number_unsigned()) {
            size_t length = std::min<size_t>(v["sealed"].get<size_t>(), 4096);
            if (std::optional<std::string> sealed = key.seal(std::string(length, kPasswordStandIn))) {
                entries[it.key()] = *sealed;
            }
        }
    }
    return stage::replaceFileAtomically(dataDir + "/store.kv", stage::KeyValueStore::serialize(entries), error);
}

SessionReplayer::SessionReplayer(Recording recording, bool live) : recording_(std::move(recording)), live_(live) {}

SessionReplayer::~SessionReplayer() = default;

// Must be called before run, which uses the client without a check. Unless the replay is live,
// `inner` is dropped and no request reaches it.
std::shared_ptr<stage::HttpClient> SessionReplayer::wrap(std::shared_ptr<stage::HttpClient> inner) {
    client_ = std::make_shared<ReplayHttpClient>(recording_, live_ ? std::move(inner) : nullptr);
    return client_;
}

// Walks the recorded lines in order: input goes to the driver, frames are run, answers are
// delivered, and requests are checked by the client as the game sends them. A non-empty `stopped`
// is the reason for ending early. `done` counts the lines finished, and the line that brought out
// a differing request is included.
json SessionReplayer::run(Driver& driver) {
    size_t done = 0;
    long frames = 0;
    std::string stopped;
    for (const json& line : recording_.lines) {
        const std::string cmd = line["cmd"].get<std::string>();
        // The request usually follows from frames further on: one sent during the 38th frame is
        // written after "frames 37", before its own frame has been counted.
        if (cmd == "request") {
            // Compared when the game sends it.
        } else if (cmd == "answer") {
            long n = line.value("n", -1L);
            std::string why;
            // The sign is tested first, so a negative number is never converted to an unsigned
            // one.
            if (n < 0 || !client_->deliver(static_cast<size_t>(n), line, &why)) {
                stopped = n < 0 ? "an answer without its request's number" : why;
            }
        } else if (cmd == "end") {
            // The window's last scene tree: the replay is to stand on the very same one (a live
            // replay hears other answers and may well not).
            if (!live_) {
                // Compared at this point because the scene must be the one standing after the last
                // recorded frame.
                json tree = nodeToJson(stage::Director::instance().runningScene());
                std::string d = firstTreeDifference(line.value("tree", json::object()), tree, "");
                if (!d.empty()) stopped = "the replay ends on another scene tree than the window: " + d;
            }
        } else if (cmd == "frames") {
            // Frame by frame, so that the replay stops on the very frame a request went astray.
            long n = line.contains("n") && line["n"].is_number_integer() ? line["n"].get<long>() : -1;
            if (n < 0 || n > kMostFramesALine) {
                stopped = "line " + std::to_string(done + 2) + ": \"n\" must be between 0 and " +
                          std::to_string(kMostFramesALine);
            }
            for (long i = 0; i < n && stopped.empty(); ++i) {
                driver.runFrame();
                ++frames;
                if (!live_ && !client_->firstDifference().is_null()) break;
            }
        } else if (cmd == "touch-down" || cmd == "touch-move" || cmd == "touch-up" || cmd == "back" || cmd == "type" ||
                   cmd == "erase" || cmd == "submit" || cmd == "background" || cmd == "foreground") {
            // The recording uses the driver's own commands, so the line can be handed over
            // unchanged.
            json answer = driver.handleLine(line.dump());
            if (!answer.value("ok", false))
                stopped = "line " + std::to_string(done + 2) + " (" + cmd +
                          ") failed: " + answer.value("error", std::string());
        } else {
            stopped = "line " + std::to_string(done + 2) + ": '" + cmd + "' is not something a session records";
        }
        if (!stopped.empty()) break;
        ++done;
        // Input and answers can also make the game send a request, so the check is repeated after
        // each line and not just after each frame.
        if (!live_ && !client_->firstDifference().is_null()) break;
    }
    // Catches requests missing at the end: with 12 recorded and 11 sent, it names request 11. A
    // recording that was cut short is exempt, because its last request may have been written
    // before the frame that sent it was counted.
    if (stopped.empty() && client_->firstDifference().is_null() && !live_ && !recording_.cutShort &&
        client_->sent() < recording_.requests.size()) {
        stopped = "request " + std::to_string(client_->sent()) + " was recorded but the game never sent it";
    }
    json summary = {{"lines", done},
                    {"of", recording_.lines.size()},
                    {"frames", frames},
                    {"requests", client_->sent()},
                    {"cutShort", recording_.cutShort}};
    // A live replay carries on past differences, so it reports their number instead of failing on
    // the first.
    if (live_) summary["differingRequests"] = client_->differences();
    json answer = {{"replay", summary}};
    const json& difference = client_->firstDifference();
    // A differing request takes precedence over `stopped`, since a failed line can be its mere
    // consequence.
    if (!live_ && !difference.is_null()) {
        answer["ok"] = false;
        answer["error"] = difference["message"];
        answer["difference"] = difference;
    } else if (!stopped.empty()) {
        answer["ok"] = false;
        answer["error"] = stopped;
    } else {
        answer["ok"] = true;
    }
    return answer;
}

} // namespace kav::desktop
