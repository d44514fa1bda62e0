// A session played in a real window under a virtual X display with clicks and keys (login, hub, a
// challenge fight skipped to its settlement, the claim, Back to the hub) is recorded with
// `kav play --record`; `kav drive --replay` then plays it on the virtual clock against the recorded
// answers. The replay matches every request byte for byte, ends on the window's scene tree, and its
// final shot is the window's last frame in the design area. Edited answers make it stop at the
// first request that then differs; a recording cut off inside a line replays its whole lines. In
// the window, Escape and Backspace still reach the challenge screen after the claim's OK; the
// window minimised and shown again on the hub is recorded and replayed as the game going to the
// background and back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "EntryPath.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using desktoptest::ChildProcess;
using desktoptest::runCommand;

constexpr double kDesignWidth = 480, kDesignHeight = 800;
// The screens' buttons (see the challenge fight's end-to-end test).
constexpr int kLoginButton = 45;
constexpr int kArenaBuilding = 10;
constexpr int kChallengeEntry = 40;
constexpr int kTableTag = 10001;
constexpr int kFightChoice = 50;
constexpr int kClaimButton = 49;
constexpr int kChallenge = 114, kClaim = 48, kLoginAnswer = 4;

// One step of the window session: a click at a design point, or the Back key (pressed as `key`;
// "minimise" hides the window and shows it again instead), then a wait for the game to get there
// (the network quiet, then `settleSeconds` of real time for its animations).
struct Step {
    std::string what;
    double x = 0, y = 0;
    bool backKey = false;
    double settleSeconds = 1.5;
    std::string key = "Escape";
};

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int commandOf(const std::string& body) {
    return body.size() >= 4 ? static_cast<int16_t>(static_cast<uint8_t>(body[2]) << 8 | static_cast<uint8_t>(body[3]))
                            : -1;
}

// Requests and answers in a recording so far.
std::pair<int, int> exchanges(const std::string& path) {
    int requests = 0, answers = 0;
    for (const std::string& line : readLines(path)) {
        json l = json::parse(line, nullptr, false);
        if (l.is_discarded()) continue;
        if (l.value("cmd", "") == "request") ++requests;
        if (l.value("cmd", "") == "answer") ++answers;
    }
    return {requests, answers};
}

// The steps of the session, found by playing it headless on a copy of the player's data folder:
// each tap's answer says where the button lies in design points.
std::vector<Step> scoutSession(const std::string& dataCopy) {
    std::vector<Step> steps;
    KavDrive kav(dataCopy);
    EXPECT_TRUE(kav.started());
    passLogo(kav, {});
    EXPECT_EQ(kav.screen(), "LogingLayer");
    auto tapStep = [&](const std::string& what, const json& tap, double settle = 1.5) {
        json a = kav.expectOk(tap);
        steps.push_back({what, a.value("x", 0.0), a.value("y", 0.0), false, settle});
        kav.settle();
    };
    tapStep("login", {{"cmd", "tap"}, {"tag", kLoginButton}});
    EXPECT_EQ(kav.screen(), "ServerListLayer");
    json tree = kav.tree();
    const json* list = findNode(tree["tree"], withClass("ScrollView"));
    if (!list) return {};
    std::vector<const json*> rows = findNodes(*list, withClass("MenuItemSprite"));
    if (rows.empty()) return {};
    json at = centreOf(*rows.front());
    tapStep("first server", {{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}});
    EXPECT_EQ(kav.screen(), "NoticeLayer");
    tapStep("close the notice", {{"cmd", "tap"}, {"frame", "fanhui.png"}});
    EXPECT_EQ(kav.screen(), "MainLayer");
    tapStep("arena", {{"cmd", "tap"}, {"tag", kArenaBuilding}});
    tapStep("challenge", {{"cmd", "tap"}, {"tag", kChallengeEntry}});
    EXPECT_EQ(kav.screen(), "ChallengeLayer");
    tree = kav.tree();
    const json* table = findNode(tree["tree"], withTag(kTableTag));
    if (!table) return {};
    const double bottom = (*table)["rect"][1], top = bottom + (*table)["rect"][3].get<double>();
    const json* row = findNode(*table, [&](const json& n) {
        if (n.value("class", std::string()) != "TableViewCell") return false;
        const double y = n["rect"][1], h = n["rect"][3];
        return y >= bottom && y + h <= top;
    });
    if (!row) return {};
    at = centreOf(*row);
    tapStep("top opponent", {{"cmd", "touch"}, {"x", at["x"]}, {"y", at["y"]}}, 1.0);
    tapStep("fight", {{"cmd", "tap"}, {"tag", kFightChoice}}, 0.5);
    // The skip button comes with the fight: how long after the answer is what the window waits.
    double waited = 0;
    json skip;
    for (; waited < 20; waited += 0.25) {
        skip = kav.send({{"cmd", "tap"}, {"frame", "tiaoguozhangdou.png"}, {"index", 0}});
        if (skip.value("ok", false)) break;
        kav.advance(0.25);
    }
    if (!skip.value("ok", false)) return {};
    steps.back().settleSeconds += waited + 1.0;
    steps.push_back({"skip", skip["x"], skip["y"], false, 1.0});
    for (waited = 0; waited < 20; waited += 0.25) {
        if (findNode(kav.tree()["tree"], withClass("FightSettlementLayer"))) break;
        kav.advance(0.25);
    }
    steps.back().settleSeconds += waited + 1.0;
    tapStep("claim", {{"cmd", "tap"}, {"tag", kClaimButton}});
    tapStep("OK", {{"cmd", "tap"}, {"frame", "btn_msgsuccess.png"}});
    EXPECT_EQ(kav.screen(), "ChallengeLayer");
    // Both Back keys on the challenge screen: it stays.
    for (const char* key : {"Escape", "BackSpace"}) {
        kav.expectOk({{"cmd", "back"}});
        kav.settle();
        steps.push_back({std::string("Back key (") + key + ") on the challenge screen", 0, 0, true, 1.0, key});
    }
    EXPECT_EQ(kav.screen(), "ChallengeLayer");
    tapStep("back to the hub", {{"cmd", "tap"}, {"frame", "fanhui.png"}}, 2.0);
    EXPECT_EQ(kav.screen(), "MainLayer");
    // The window minimised and shown again.
    kav.expectOk({{"cmd", "background"}});
    kav.advance(0.5);
    kav.expectOk({{"cmd", "foreground"}});
    kav.settle();
    steps.push_back({"minimise and restore", 0, 0, true, 1.5, "minimise"});
    // The Back key on the hub.
    kav.expectOk({{"cmd", "back"}});
    kav.settle();
    EXPECT_EQ(kav.screen(), "MainLayer");
    steps.push_back({"Back key", 0, 0, true, 2.0});
    kav.quit();
    return steps;
}

SDL_Surface* loadRgb(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    return rgb;
}

uint32_t pixel(SDL_Surface* s, int x, int y) {
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4) & 0xffffff;
}

int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {16, 8, 0}) {
        int d = std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        worst = std::max(worst, d);
    }
    return worst;
}

// The session recorded once for every test of the suite.
class RecordReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { recordSession(); }
    static void TearDownTestSuite() { folder.reset(); }

    static void recordSession() {
        folder = std::make_unique<TempFolder>("kav-record");
        recording = folder->path() + "/session.jsonl";
        const std::string data = folder->path() + "/data", scout = folder->path() + "/scout";
        {
            std::unique_ptr<KavDrive> kav;
            enterHubAsPlayer(kav, data, who);
            if (::testing::Test::HasFatalFailure() || !kav) return;
            kav->quit();
        }
        fs::copy(data, scout, fs::copy_options::recursive);
        steps = scoutSession(scout);
        ASSERT_FALSE(steps.empty()) << "the headless scout did not get through the session";

        // A screen lower than the design size: the window shows the design area scaled down, and
        // clicks and the last frame are converted through its scale.
        ChildProcess xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        auto number = xvfb.readLine(30);
        ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
        const std::map<std::string, std::string> env = {{"DISPLAY", ":" + *number},
                                                        {"SDL_VIDEODRIVER", "x11"},
                                                        {"SDL_AUDIODRIVER", "dummy"},
                                                        {"SDL_RENDER_DRIVER", "software"},
                                                        {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
        ChildProcess play({KAV_PROGRAM, "play", "--data", data, "--record", recording, "--log-level", "debug"}, env,
                          true);
        ASSERT_TRUE(play.started());
        auto found = runCommand({"xdotool", "search", "--sync", "--name", "kav"}, env, 60);
        ASSERT_EQ(found.code, 0) << "the window never mapped";
        std::string window = found.out.substr(0, found.out.find('\n'));
        runCommand({"xdotool", "windowfocus", "--sync", window}, env, 20);

        auto realWait = [&](double seconds) {
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
            while (std::chrono::steady_clock::now() < until) {
                // Keeps its pipe drained; its lines go with the test's output.
                if (auto line = play.readLine(0.05)) keepPlayLine(*line);
            }
        };
        auto waitNetQuiet = [&] {
            for (int i = 0; i < 300; ++i) {
                auto [requests, answers] = exchanges(recording);
                if (requests == answers && requests > 0) return;
                realWait(0.1);
            }
        };
        // The logo's fade and the update check, then each step.
        realWait(4.0);
        waitNetQuiet();
        realWait(2.0);
        for (const Step& step : steps) {
            if (step.backKey && step.key == "minimise") {
                // Unmapped, the window counts as minimised; mapped again, as restored.
                runCommand({"xdotool", "windowunmap", "--sync", window}, env, 20);
                realWait(0.5);
                runCommand({"xdotool", "windowmap", "--sync", window}, env, 20);
                runCommand({"xdotool", "windowfocus", "--sync", window}, env, 20);
            } else if (step.backKey) {
                runCommand({"xdotool", "key", "--window", window, step.key}, env, 20);
            } else {
                int w = 0, h = 0;
                std::string geometry;
                for (int attempt = 0; attempt < 20 && (w <= 0 || h <= 0); ++attempt) {
                    auto again = runCommand({"xdotool", "search", "--onlyvisible", "--name", "kav"}, env, 20).out;
                    if (!again.empty()) window = again.substr(0, again.find('\n'));
                    geometry = runCommand({"xdotool", "getwindowgeometry", window}, env, 20).out;
                    size_t g = geometry.find("Geometry: ");
                    if (g != std::string::npos) std::sscanf(geometry.c_str() + g, "Geometry: %dx%d", &w, &h);
                    if (w <= 0 || h <= 0) realWait(0.2);
                }
                ASSERT_GT(w, 0) << "no geometry of window '" << window << "': " << geometry << "; kav play "
                                << (play.wait(0.5) ? "ended with " + std::to_string(*play.wait(0)) : "runs");
                windowWidth = w, windowHeight = h;
                // Design points (y up) to the window's pixels, the design area centred in it.
                const double scale = std::min(w / kDesignWidth, h / kDesignHeight);
                const double left = (w - kDesignWidth * scale) / 2, top = (h - kDesignHeight * scale) / 2;
                const int px = static_cast<int>(left + step.x * scale);
                const int py = static_cast<int>(top + (kDesignHeight - step.y) * scale);
                runCommand(
                    {"xdotool", "mousemove", "--window", window, std::to_string(px), std::to_string(py), "click", "1"},
                    env, 20);
            }
            realWait(0.3);
            waitNetQuiet();
            realWait(step.settleSeconds);
        }
        play.signal(SIGTERM); // the window closes as when its close button is pressed
        std::optional<int> code;
        for (int i = 0; i < 600 && !code; ++i) {
            if (auto line = play.readLine(0.05)) keepPlayLine(*line);
            code = play.wait(0.05);
        }
        while (auto line = play.readLine(0.05)) keepPlayLine(*line);
        EXPECT_EQ(code, 0);
        xvfb.signal(SIGTERM);
        xvfb.wait(30);
    }

    // Keeps the line; all but the debug lines also go with the test's output.
    static void keepPlayLine(const std::string& line) {
        if (line.rfind("D/", 0) != 0) std::fprintf(stderr, "kav play: %s\n", line.c_str());
        playLog.push_back(line);
    }

    static json replay(const std::string& file, std::vector<json> after, std::vector<json>* answers) {
        ChildProcess drive({KAV_PROGRAM, "drive", "--replay", file});
        json first = json::parse(drive.readLine(240).value_or("null"), nullptr, false);
        for (const json& c : after) {
            drive.write(c.dump() + "\n");
            answers->push_back(json::parse(drive.readLine(60).value_or("null"), nullptr, false));
        }
        drive.write("{\"cmd\":\"quit\"}\n");
        drive.wait(60);
        return first;
    }

    static inline std::unique_ptr<TempFolder> folder;
    static inline std::string recording;
    static inline Newcomer who;
    static inline std::vector<Step> steps;
    static inline int windowWidth = 0, windowHeight = 0;
    // What `kav play` wrote to its standard error (the debug log).
    static inline std::vector<std::string> playLog;
};

bool has(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

TEST_F(RecordReplay, BackKeysReachTheChallengeScreenAfterTheClaim) {
    ASSERT_FALSE(steps.empty());
    // From the claim's answer to leaving the screen: each Back key the window took is followed by
    // the screen's own line before the next key.
    auto claimed =
        std::find_if(playLog.begin(), playLog.end(), [](const std::string& l) { return has(l, "Request tag: 48"); });
    ASSERT_NE(claimed, playLog.end()) << "the window session claimed no reward";
    auto left = std::find_if(claimed, playLog.end(), [](const std::string& l) { return has(l, "end challenge"); });
    int keys = 0, handled = 0;
    bool waiting = false;
    for (auto it = claimed; it != left; ++it) {
        if (has(*it, "kav play: Back key")) {
            EXPECT_FALSE(waiting) << "a Back key before this one reached no layer";
            ++keys;
            waiting = true;
        } else if (waiting && has(*it, "back handle by Base Layer")) {
            ++handled;
            waiting = false;
        }
    }
    EXPECT_EQ(keys, 2) << "Escape and Backspace on the challenge screen";
    EXPECT_EQ(handled, keys) << "the challenge screen did not hear every Back key";
}

TEST_F(RecordReplay, ReplayMatchesTheWindowSessionByteForByteAndFrameForFrame) {
    ASSERT_FALSE(steps.empty());
    const std::string text = readAll(recording);
    ASSERT_FALSE(text.empty());
    // The password is in no form in the file: neither as text nor as the bodies' hexadecimal.
    std::string passwordHex;
    for (unsigned char c : who.password) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        passwordHex += two;
    }
    EXPECT_EQ(text.find(who.password), std::string::npos) << "the password is in the recording";
    EXPECT_EQ(text.find(passwordHex), std::string::npos) << "the password's bytes are in the recording";

    // The session went where its steps lead: a challenge fought and its reward claimed.
    std::set<int> sent;
    for (const std::string& line : readLines(recording)) {
        json l = json::parse(line, nullptr, false);
        if (!l.is_discarded() && l.value("cmd", "") == "request") sent.insert(commandOf(bodyBytes(l)));
    }
    EXPECT_TRUE(sent.count(kChallenge)) << "the window session fought no challenge";
    EXPECT_TRUE(sent.count(kClaim)) << "the window session claimed no reward";

    std::vector<json> answers;
    const std::string shot = folder->path() + "/replay.png";
    json outcome = replay(recording, {{{"cmd", "tree"}}, {{"cmd", "shot"}, {"path", shot}}}, &answers);
    ASSERT_TRUE(outcome.value("ok", false)) << outcome.dump();
    EXPECT_FALSE(outcome["replay"]["cutShort"].get<bool>());
    EXPECT_EQ(outcome["replay"]["lines"], outcome["replay"]["of"]);
    EXPECT_EQ(static_cast<size_t>(outcome["replay"]["requests"].get<long>()),
              static_cast<size_t>(exchanges(recording).first));
    ASSERT_EQ(answers.size(), 2u);
    const json& children = answers[0]["tree"]["children"];
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children[0]["class"], "MainLayer") << "the replay does not end on the hub";

    // The window's last frame (at the window's size) against the replay's shot (480 × 800): each
    // design pixel against the window pixel its centre falls on, allowing for the scaling's blur.
    SDL_Surface* window = loadRgb(recording + ".png");
    SDL_Surface* replayed = loadRgb(shot);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(replayed, nullptr);
    ASSERT_EQ(replayed->w, 480);
    const double scale = std::min(window->w / kDesignWidth, window->h / kDesignHeight);
    const double left = (window->w - kDesignWidth * scale) / 2, top = (window->h - kDesignHeight * scale) / 2;
    long samples = 0, close = 0, totalDistance = 0;
    for (int y = 0; y < 800; y += 2) {
        for (int x = 0; x < 480; x += 2) {
            int wx = std::min(window->w - 1, static_cast<int>(left + (x + 0.5) * scale));
            int wy = std::min(window->h - 1, static_cast<int>(top + (y + 0.5) * scale));
            int d = channelDistance(pixel(window, wx, wy), pixel(replayed, x, y));
            ++samples;
            totalDistance += d;
            close += d <= 48;
        }
    }
    SDL_FreeSurface(window);
    SDL_FreeSurface(replayed);
    const double share = static_cast<double>(close) / samples, mean = static_cast<double>(totalDistance) / samples;
    std::fprintf(stderr, "window %dx%d vs replay shot: %.4f of design pixels within 48, mean distance %.2f\n",
                 windowWidth, windowHeight, share, mean);
    EXPECT_GE(share, 0.97);
    EXPECT_LT(mean, 10.0);
}

TEST_F(RecordReplay, MinimiseAndRestoreAreRecordedAndReplayed) {
    ASSERT_FALSE(steps.empty());
    std::vector<std::string> order;
    for (const std::string& line : readLines(recording)) {
        json l = json::parse(line, nullptr, false);
        if (l.is_discarded()) continue;
        const std::string cmd = l.value("cmd", "");
        if (cmd == "background" || cmd == "foreground") order.push_back(cmd);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"background", "foreground"})) << "as the window was hidden once";

    std::vector<json> answers;
    json outcome = replay(recording, {{{"cmd", "log"}}}, &answers);
    ASSERT_TRUE(outcome.value("ok", false)) << outcome.dump();
    ASSERT_EQ(answers.size(), 1u);
    std::vector<std::string> heard;
    for (const json& l : answers[0]["lines"]) {
        const std::string text = l.get<std::string>();
        if (has(text, "applicationDidEnterBackground") || has(text, "applicationWillEnterForeground"))
            heard.push_back(text);
    }
    ASSERT_EQ(heard.size(), 2u) << "the replayed game did not go to the background and back";
    EXPECT_TRUE(has(heard[0], "Background"));
    EXPECT_TRUE(has(heard[1], "Foreground"));
}

TEST_F(RecordReplay, EditedAnswerStopsAtTheFirstRequestThatDiffers) {
    ASSERT_FALSE(steps.empty());
    // The login's answer hands out the session token that later requests carry: one letter of it
    // changed makes the first request that carries it differ at that letter.
    std::vector<std::string> lines = readLines(recording);
    std::string token;
    size_t answerLine = 0;
    for (size_t i = 0; i < lines.size() && token.empty(); ++i) {
        json l = json::parse(lines[i], nullptr, false);
        if (l.is_discarded() || l.value("cmd", "") != "answer" || commandOf(bodyBytes(l)) != kLoginAnswer) continue;
        AnswerFields fields(bodyBytes(l));
        fields.text();
        token = fields.text();
        answerLine = i;
        ASSERT_FALSE(fields.failed());
    }
    ASSERT_FALSE(token.empty()) << "the recording holds no login answer with a token";
    std::string edited = token;
    edited[0] = edited[0] == 'A' ? 'B' : 'A';

    json answer = json::parse(lines[answerLine]);
    std::string body = bodyBytes(answer);
    size_t at = body.find(token);
    ASSERT_NE(at, std::string::npos);
    body.replace(at, token.size(), edited);
    std::string hex;
    for (unsigned char c : body) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    answer["body"] = hex;
    lines[answerLine] = answer.dump();

    // Where the first request after it carries the token.
    long expectedRequest = -1, expectedByte = -1;
    for (size_t i = answerLine + 1; i < lines.size() && expectedRequest < 0; ++i) {
        json l = json::parse(lines[i], nullptr, false);
        if (l.is_discarded() || l.value("cmd", "") != "request") continue;
        size_t pos = bodyBytes(l).find(token);
        if (pos != std::string::npos) expectedRequest = l["n"], expectedByte = static_cast<long>(pos);
    }
    ASSERT_GE(expectedRequest, 0) << "no request carries the login's token";

    const std::string file = folder->path() + "/edited.jsonl";
    {
        std::ofstream out(file);
        for (const std::string& l : lines) out << l << '\n';
    }
    std::vector<json> answers;
    json outcome = replay(file, {{{"cmd", "tree"}}}, &answers);
    ASSERT_FALSE(outcome.value("ok", true)) << outcome.dump();
    EXPECT_EQ(outcome["difference"]["request"], expectedRequest) << outcome.dump();
    EXPECT_EQ(outcome["difference"]["byte"], expectedByte) << outcome.dump();
    EXPECT_NE(outcome.value("error", "").find("byte " + std::to_string(expectedByte)), std::string::npos);
    // The driver still answers after the replay stopped.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].value("ok", false));
}

// The session's opening (the update check and the frames up to the first touch) replayed live
// against the stand-in servers inside the driver, with the recorded answer spoiled: the game gets
// the server's own answer at the line where the window got its answer, and goes on to the login
// screen as the window did; the request matches the recording, whatever server it went to.
TEST_F(RecordReplay, LiveReplayTakesTheServersAnswerInsteadOfTheRecordedOne) {
    ASSERT_FALSE(steps.empty());
    std::vector<std::string> lines = readLines(recording);
    std::vector<std::string> opening;
    int requests = 0;
    for (const std::string& line : lines) {
        json l = json::parse(line, nullptr, false);
        ASSERT_FALSE(l.is_discarded()) << line;
        const std::string cmd = l.value("cmd", "");
        // Up to the first touch (the login button): the game is then on the login screen.
        if (cmd.rfind("touch", 0) == 0 || (cmd == "request" && ++requests == 2)) break;
        if (cmd == "answer") {
            ASSERT_EQ(l.value("n", -1), 0) << "the opening holds the first exchange only";
            l["ok"] = false;
            l["http"] = 0;
            l["error"] = "spoiled";
            l["body"] = "";
        }
        opening.push_back(l.dump());
    }
    ASSERT_EQ(requests, 1) << "the opening holds the update check only";
    const std::string file = folder->path() + "/opening-live.jsonl";
    {
        std::ofstream out(file);
        for (const std::string& l : opening) out << l << '\n';
    }

    TempFolder liveData("kav-replay-live");
    ChildProcess drive({KAV_PROGRAM, "drive", "--replay", file, "--live", "--embedded", "--data", liveData.path()});
    json outcome = json::parse(drive.readLine(240).value_or("null"), nullptr, false);
    drive.write("{\"cmd\":\"tree\"}\n");
    json tree = json::parse(drive.readLine(60).value_or("null"), nullptr, false);
    drive.write("{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(drive.wait(60).value_or(-1), 0);

    ASSERT_TRUE(outcome.value("ok", false)) << outcome.dump();
    EXPECT_EQ(outcome["replay"]["lines"], outcome["replay"]["of"]) << outcome.dump();
    EXPECT_EQ(outcome["replay"]["requests"], 1) << outcome.dump();
    EXPECT_EQ(outcome["replay"]["differingRequests"], 0) << outcome.dump();
    ASSERT_TRUE(tree.value("ok", false)) << tree.dump();
    const json& children = tree["tree"]["children"];
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children[0]["class"], "LogingLayer") << "the spoiled answer was shown instead of the server's";
}

TEST_F(RecordReplay, RecordingCutInsideALineReplaysItsWholeLines) {
    ASSERT_FALSE(steps.empty());
    std::vector<std::string> lines = readLines(recording);
    ASSERT_GT(lines.size(), 10u);
    // Cut two thirds of the way through, inside a line, as a killed session leaves it.
    const size_t cutLine = lines.size() * 2 / 3;
    const std::string file = folder->path() + "/cut.jsonl";
    {
        std::ofstream out(file);
        for (size_t i = 0; i < cutLine; ++i) out << lines[i] << '\n';
        out << lines[cutLine].substr(0, lines[cutLine].size() / 2);
    }
    std::vector<json> answers;
    json outcome = replay(file, {{{"cmd", "tree"}}}, &answers);
    ASSERT_TRUE(outcome.value("ok", false)) << outcome.dump();
    EXPECT_TRUE(outcome["replay"]["cutShort"].get<bool>());
    // Every whole line after the session's start line was played.
    EXPECT_EQ(outcome["replay"]["lines"].get<size_t>(), cutLine - 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].value("ok", false));
}

} // namespace
} // namespace e2e
