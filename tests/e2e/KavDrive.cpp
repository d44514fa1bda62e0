// The driven program, the tree and network helpers, and the screenshot check.
#include "KavDrive.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "SurfacePixel.h"

namespace e2e {
namespace fs = std::filesystem;

namespace {

using desktoptest::pixelAt;

// Every answer comes well within this, even under the sanitizers; a driver that slept through
// `advance` or hung on the network would not.
constexpr double kAnswerSeconds = 60;
// Real-time limit of one `wait-net`.
constexpr double kNetSeconds = 30;
// Rounds of `settle` before it gives up (each round is at least two frames).
constexpr int kSettleRounds = 20;

// Builds the child's command line with exactly one of the two server choices. With no account URL
// and only KAV_ASSETS=/a set, the list after the program is drive, --embedded, --data, dataDir,
// --assets, /a.
std::vector<std::string> driveArguments(const std::string& dataDir, const std::string& accountUrl) {
    std::vector<std::string> args{KAV_PROGRAM, "drive"};
    if (accountUrl.empty()) {
        args.push_back("--embedded");
    } else {
        args.push_back("--account-url");
        args.push_back(accountUrl);
    }
    args.push_back("--data");
    args.push_back(dataDir);
    // A test of the martial tournament asks for the embedded servers' five-minute schedule.
    if (const char* shortTournaments = std::getenv("KAV_SHORT_TOURNAMENTS");
        shortTournaments && *shortTournaments == '1')
        args.push_back("--short-tournaments");
    // An empty variable counts as unset, so --assets is not passed without a value.
    if (const char* assets = std::getenv("KAV_ASSETS"); assets && *assets) {
        args.push_back("--assets");
        args.push_back(assets);
    }
    return args;
}

// The pointers put in `out` lead into `node` itself, so the tree must outlive them.
void collect(const json& node, const std::function<bool(const json&)>& match, bool visibleOnly,
             std::vector<const json*>& out) {
    if (!node.is_object()) return;
    // A node without a "visible" field counts as visible.
    if (visibleOnly && !node.value("visible", true)) return;
    // A node goes in before its children, so where nested nodes both match, the outer one comes
    // first.
    if (match(node)) out.push_back(&node);
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const json& child : *it) collect(child, match, visibleOnly, out);
    }
}

} // namespace

// ---- The program -------------------------------------------------------------------------------

KavDrive::KavDrive(const std::string& dataDir, const std::string& accountUrl)
    : child_(driveArguments(dataDir, accountUrl), {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}) {}

KavDrive::~KavDrive() = default;

json KavDrive::send(const json& command) {
    // dump() without an indent gives a single line and escapes line breaks inside strings, so the
    // newline added here marks the end of the command.
    if (!child_.write(command.dump() + "\n")) return nullptr;
    std::optional<std::string> line = child_.readLine(kAnswerSeconds);
    if (!line) return nullptr;
    // With exceptions turned off, text that is not JSON gives a discarded value. Like null it is
    // not an object, which is why callers test is_object() first.
    return json::parse(*line, nullptr, false);
}

json KavDrive::expectOk(const json& command) {
    json answer = send(command);
    // The failure is not fatal, so the caller still gets the answer and must check its shape
    // before reading fields.
    EXPECT_TRUE(answer.is_object() && answer.value("ok", false))
        << command.dump() << " -> " << (answer.is_discarded() ? std::string("(not JSON)") : answer.dump());
    return answer;
}

void KavDrive::settle() {
    for (int round = 0; round < kSettleRounds; ++round) {
        // The frames come first so that a screen just opened can send its request before wait-net
        // looks for traffic.
        expectOk({{"cmd", "frames"}, {"n", 2}});
        // The 30 seconds given here are below the 60 that send waits, so a wait-net that runs out
        // can still answer.
        json answer = expectOk({{"cmd", "wait-net"}, {"timeout", kNetSeconds}});
        // expectOk has already recorded this failure; going on would repeat it in later rounds.
        if (!answer.is_object() || !answer.value("ok", false)) return;
        // If two rounds report frames and the third reports 0, the loop ends after three. A
        // missing count reads as 0 too.
        if (answer.value("frames", 0) == 0) return;
    }
    ADD_FAILURE() << "the network did not go quiet in " << kSettleRounds << " rounds";
}

void KavDrive::advance(double seconds) { expectOk({{"cmd", "advance"}, {"seconds", seconds}}); }

std::vector<json> KavDrive::takeNet() {
    json answer = expectOk({{"cmd", "net"}});
    std::vector<json> events;
    // `answer` is not const, so a missing "events" reads as null and leaves the list empty.
    if (answer.is_object() && answer["events"].is_array()) {
        for (const json& e : answer["events"]) events.push_back(e);
    }
    // Tests often take events just to drop old ones before an action; this copy keeps those
    // findable through allNet(). Events not yet taken are not in it.
    allNet_.insert(allNet_.end(), events.begin(), events.end());
    return events;
}

std::vector<std::string> KavDrive::takeLog() {
    json answer = expectOk({{"cmd", "log"}});
    std::vector<std::string> lines;
    if (answer.is_object() && answer["lines"].is_array()) {
        for (const json& l : answer["lines"]) lines.push_back(l.get<std::string>());
    }
    allLog_.insert(allLog_.end(), lines.begin(), lines.end());
    return lines;
}

json KavDrive::tree() {
    json answer = expectOk({{"cmd", "tree"}});
    // This is the whole answer, so callers reach the scene itself through its "tree" field.
    return answer.is_object() ? answer : json();
}

std::string KavDrive::screen() {
    json answer = tree();
    if (!answer.is_object() || !answer["tree"].is_object()) return {};
    const json& children = answer["tree"]["children"];
    if (!children.is_array() || children.empty()) return {};
    return children[0].value("class", std::string());
}

void KavDrive::shot(const std::string& name) {
    std::error_code ec;
    fs::create_directories(KAV_E2E_SCREENS, ec);
    const std::string path = std::string(KAV_E2E_SCREENS) + "/e2e-" + name + ".png";
    // A picture left by an earlier run must not pass for the new one. Errors are ignored because
    // there may be nothing to remove.
    fs::remove(path, ec);
    json answer = expectOk({{"cmd", "shot"}, {"path", path}});
    if (!answer.is_object() || !answer.value("ok", false)) return;

    static const bool imageReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    // A fatal check returns from shot only; the calling test goes on unless it looks for fatal
    // failures.
    ASSERT_TRUE(imageReady) << IMG_GetError();
    SDL_Surface* picture = IMG_Load(path.c_str());
    ASSERT_NE(picture, nullptr) << path << ": " << IMG_GetError();
    EXPECT_EQ(picture->w, 480) << path;
    EXPECT_EQ(picture->h, 800) << path;
    // A grid of points over the whole screen: a drawn screen shows several colours there, a
    // missing scene or a screen that lost its pictures one flat colour (or black).
    std::set<uint32_t> colours;
    // Pixels are read only while the surface is locked. If locking fails, the set stays empty and
    // the colour count below fails the test.
    if (SDL_LockSurface(picture) == 0) {
        for (int gy = 1; gy < 16; ++gy) {
            for (int gx = 1; gx < 10; ++gx) {
                // On a 480 by 800 picture this samples x from 48 to 432 in steps of 48 and y from
                // 50 to 750 in steps of 50, 135 points that keep off the edges.
                SDL_Color c = pixelAt(picture, picture->w * gx / 10, picture->h * gy / 16);
                colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        }
        SDL_UnlockSurface(picture);
    }
    SDL_FreeSurface(picture);
    EXPECT_GE(colours.size(), 4u) << path << " is nearly one flat colour";
    std::cout << "[ screen   ] " << path << "\n";
}

int KavDrive::quit() {
    json answer = send({{"cmd", "quit"}});
    EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << "quit";
    // The wait happens even if the quit command got no good answer, so the exit code is still
    // collected.
    std::optional<int> code = child_.wait(kAnswerSeconds);
    return code ? *code : -1;
}

// ---- The tree ----------------------------------------------------------------------------------

const json* findNode(const json& root, const std::function<bool(const json&)>& match, bool visibleOnly) {
    // The result points into `root`; keep that tree in a variable if the node is to be read later.
    std::vector<const json*> all = findNodes(root, match, visibleOnly);
    return all.empty() ? nullptr : all.front();
}

std::vector<const json*> findNodes(const json& root, const std::function<bool(const json&)>& match, bool visibleOnly) {
    std::vector<const json*> out;
    collect(root, match, visibleOnly, out);
    return out;
}

std::function<bool(const json&)> withClass(const std::string& cls) {
    return [cls](const json& n) { return n.value("class", std::string()) == cls; };
}

std::function<bool(const json&)> withTag(int tag) {
    // A node with no tag reads as -1, so withTag(-1) would match it.
    return [tag](const json& n) { return n.value("tag", -1) == tag; };
}

std::function<bool(const json&)> withFrame(const std::string& frame) {
    return [frame](const json& n) { return n.value("frame", std::string()) == frame; };
}

std::function<bool(const json&)> withText(const std::string& text) {
    return [text](const json& n) { return n.value("text", std::string()) == text; };
}

std::vector<std::string> childClasses(const json& node) {
    std::vector<std::string> out;
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        // A child without a class adds an empty string, which keeps positions in line with the
        // children.
        for (const json& child : *it) out.push_back(child.value("class", std::string()));
    }
    return out;
}

json centreOf(const json& node) {
    const json& r = node["rect"];
    // The rectangle is x, y, width, height: [10, 20, 30, 40] has its centre at 25, 40.
    return {{"x", r[0].get<double>() + r[2].get<double>() / 2}, {"y", r[1].get<double>() + r[3].get<double>() / 2}};
}

// ---- The network -------------------------------------------------------------------------------

const json* findEvent(const std::vector<json>& events, const std::string& type, int command) {
    for (const json& e : events) {
        // The type is tested first, so only events of the wanted type need a "command" key, which
        // a const lookup requires to exist.
        if (e.value("type", std::string()) == type && e["command"].is_number_integer() && e["command"] == command)
            return &e;
    }
    return nullptr;
}

std::string hexToBytes(const std::string& hex) {
    std::string out;
    // "4f6b" gives the two bytes "Ok". An odd last digit is dropped, and std::stoi throws on a
    // pair that does not start as a number.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string bodyBytes(const json& event) {
    auto it = event.find("body");
    // A missing body gives no bytes, which AnswerFields reports as failed at once.
    return it != event.end() && it->is_string() ? hexToBytes(it->get<std::string>()) : std::string();
}

AnswerFields::AnswerFields(std::string bytes) : bytes_(std::move(bytes)) {
    if (bytes_.size() < at_) failed_ = true;
}

// Only checks that `n` bytes remain; the caller moves at_. A failure sticks, so a test can read
// several fields and ask failed() once at the end.
bool AnswerFields::take(size_t n) {
    if (failed_ || at_ + n > bytes_.size()) {
        failed_ = true;
        return false;
    }
    return true;
}

std::string AnswerFields::text() {
    if (!take(1)) return {};
    // The cast matters where char is signed: 0xFF would otherwise turn into a huge length.
    size_t length = static_cast<unsigned char>(bytes_[at_++]);
    if (length == 0xFF) {
        if (!take(2)) return {};
        // The bytes FF 01 2C announce a text of 300 bytes.
        length = static_cast<unsigned char>(bytes_[at_]) << 8 | static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
    } else if (length > 0x7F) {
        // First bytes from 0x80 to 0xFE are not accepted as a length.
        failed_ = true;
        return {};
    }
    if (!take(length)) return {};
    std::string out = bytes_.substr(at_, length);
    at_ += length;
    return out;
}

int AnswerFields::number() {
    if (!take(4)) return 0;
    uint32_t v = 0;
    // The bytes 00 00 01 02 give 258, and four FF bytes give -1 after the cast. A failed read also
    // returns 0, so only failed() tells it from a real zero.
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += 4;
    return static_cast<int>(v);
}

int AnswerFields::byte() {
    if (!take(1)) return 0;
    // The byte is signed: FF reads as -1.
    return static_cast<signed char>(bytes_[at_++]);
}

} // namespace e2e
