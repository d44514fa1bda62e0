// `kav drive` as a program: every command of the driver answers one JSON line, on a virtual clock,
// and a bad line is answered without ending the driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "SurfacePixel.h"
#include "support/TempFolder.h"

using desktoptest::ChildProcess;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using desktoptest::pixelAt;

// Every answer comes well within this; a driver that slept through `advance` would not.
constexpr double kAnswerSeconds = 15;

class DriveSession {
public:
    explicit DriveSession(const std::string& dataDir)
        : child_({KAV_PROGRAM, "drive", "--data", dataDir, "--embedded"}) {}
    // Sends one line and returns the parsed answer (null JSON when none came or it was not JSON).
    json send(const std::string& line) {
        // The line break ends the command, so `line` must not hold one itself; sendJson meets this
        // because dump() without an indent writes one line and escapes breaks inside strings.
        if (!child_.write(line + "\n")) return nullptr;
        auto answer = child_.readLine(kAnswerSeconds);
        if (!answer) return nullptr;
        last_ = *answer;
        // With exceptions switched off, text that is not JSON gives a discarded value. It is not
        // an object, so expectOk and expectFailure report it as a missing answer.
        return json::parse(*answer, nullptr, false);
    }
    json sendJson(const json& command) { return send(command.dump()); }
    const std::string& lastLine() const { return last_; }
    ChildProcess& child() { return child_; }

private:
    ChildProcess child_;
    std::string last_;
};

void expectOk(const json& answer, const std::string& what) {
    // Must come first, because value() throws on anything but an object. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(answer.is_object()) << what << ": no JSON answer";
    EXPECT_EQ(answer.value("ok", false), true) << what << ": " << answer.dump();
}

void expectFailure(const json& answer, const std::string& errorPart) {
    ASSERT_TRUE(answer.is_object()) << "no JSON answer";
    // The default is true here and false in expectOk, so an answer without "ok" fails both checks.
    EXPECT_EQ(answer.value("ok", true), false) << answer.dump();
    EXPECT_NE(answer.value("error", std::string()).find(errorPart), std::string::npos) << answer.dump();
}

// A node of the tree as it is drawn: its world rectangle and what it shows.
struct DrawnNode {
    std::string cls, frame, text;
    // The y axis points up and (x, y) is the lower left corner, which is why the pixel checks turn
    // y over.
    double x, y, w, h;
    int opacity;
    int r, g, b;
    int tag;
};

// Checks that a node carries every field, then its children; collects the visible ones in drawing order.
void walkTree(const json& node, std::vector<DrawnNode>& drawn, int& count) {
    static const char* fields[] = {"class", "tag",     "z",       "x",     "y",    "anchor", "size",
                                   "rect",  "visible", "opacity", "color", "text", "frame",  "children"};
    for (const char* f : fields)
        ASSERT_TRUE(node.contains(f)) << "missing " << f << " in " << node.dump().substr(0, 300);
    ASSERT_EQ(node["rect"].size(), 4u);
    ASSERT_EQ(node["color"].size(), 3u);
    // Counts hidden nodes too, but not what lies below them, since the walk turns back at the next
    // line.
    ++count;
    if (!node["visible"].get<bool>()) return;
    const json& children = node["children"];
    size_t i = 0;
    // Children with a negative z are drawn before their parent, the others after it: with z of -1,
    // 0 and 2 the order is the first child, the parent, then the other two. The loop stops at the
    // first z that is not negative, so it relies on the children being listed by rising z.
    for (; i < children.size() && children[i]["z"].get<int>() < 0; ++i) walkTree(children[i], drawn, count);
    const json& rect = node["rect"];
    drawn.push_back({node["class"], node["frame"], node["text"], rect[0], rect[1], rect[2], rect[3], node["opacity"],
                     node["color"][0], node["color"][1], node["color"][2], node["tag"]});
    for (; i < children.size(); ++i) walkTree(children[i], drawn, count);
}

bool near(SDL_Color a, SDL_Color b) {
    // Allows 10 steps in each channel and ignores alpha: 250 against 240 passes, 251 against 240
    // does not.
    return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 10 && std::abs(a.b - b.b) <= 10;
}

class KavDrive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
    // gtest builds a new fixture object for each test, so both folders are made anew each time;
    // screenshots go to the second, apart from the program's own data.
    TempFolder data{"kav-drive"};
    TempFolder out{"kav-drive"};
};

TEST_F(KavDrive, AnswersEveryCommand) {
    DriveSession drive(data.path());
    ASSERT_TRUE(drive.child().started());

    // Time: frames and a 20-second advance on the virtual clock.
    json answer = drive.send(R"({"cmd":"frames","n":3})");
    expectOk(answer, "frames");
    EXPECT_EQ(answer["frames"], 3);
    // Start-up and the three frames have already moved the clock, so only the difference is
    // compared.
    double before = answer["time"];
    answer = drive.send(R"({"cmd":"advance","seconds":20})");
    expectOk(answer, "advance");
    // 20 seconds at 60 frames a second are 1200 frames.
    EXPECT_EQ(answer["frames"], 1200);
    EXPECT_NEAR(answer["time"].get<double>() - before, 20.0, 1e-6);

    // Network: the game's first requests go to the embedded servers and are answered on a frame.
    answer = drive.send(R"({"cmd":"wait-net","timeout":20})");
    expectOk(answer, "wait-net");
    answer = drive.send(R"({"cmd":"net"})");
    expectOk(answer, "net");
    ASSERT_TRUE(answer["events"].is_array());
    for (const json& e : answer["events"]) {
        // A request and its completion are separate events with different fields, so each kind is
        // checked for its own set.
        if (e["type"] == "request") {
            EXPECT_TRUE(e["url"].is_string() && e["body"].is_string()) << e.dump();
            EXPECT_TRUE(e.contains("command")) << e.dump();
        } else {
            ASSERT_EQ(e["type"], "completion") << e.dump();
            for (const char* f : {"code", "http", "command", "status", "body"}) EXPECT_TRUE(e.contains(f)) << e.dump();
        }
    }
    EXPECT_EQ(drive.send(R"({"cmd":"net"})")["events"], json::array()) << "events are given once";

    // The scene as JSON, complete, and a screenshot of the same moment.
    answer = drive.send(R"({"cmd":"tree"})");
    expectOk(answer, "tree");
    ASSERT_TRUE(answer["tree"].is_object()) << "a scene is running";
    EXPECT_EQ(answer["tree"]["class"], "Scene");
    std::vector<DrawnNode> drawn;
    int nodes = 0;
    walkTree(answer["tree"], drawn, nodes);
    // The overlay is walked after the scene, so its nodes stand at the end of `drawn` and count as
    // lying on top.
    if (answer.contains("overlay")) walkTree(answer["overlay"], drawn, nodes);
    EXPECT_GT(nodes, 1);

    std::string shotPath = out.path() + "/shot.png";
    answer = drive.sendJson(json{{"cmd", "shot"}, {"path", shotPath}});
    expectOk(answer, "shot");
    SDL_Surface* shot = IMG_Load(shotPath.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 480);
    EXPECT_EQ(shot->h, 800);

    // Where the topmost node at a point draws something opaque and plain (a colour layer, or a
    // picture shown at its own size), the screenshot shows it there.
    const char* assets = std::getenv("KAV_ASSETS");
    int checked = 0;
    // Distinct colours seen at the sample points, each packed into one number; black is 0.
    std::set<uint32_t> colours;
    for (int gy = 1; gy <= 7; ++gy) {
        for (int gx = 1; gx <= 5; ++gx) {
            // The grid has 35 points: x from 80 to 400 in steps of 80, y from 100 to 700 in steps
            // of 100, none on the edge of the screen.
            double x = 480.0 * gx / 6, y = 800.0 * gy / 8;
            // Rows of the picture are counted from the top, so y = 100 is row 700.
            SDL_Color got = pixelAt(shot, static_cast<int>(x), static_cast<int>(800 - y));
            colours.insert(got.r << 16 | got.g << 8 | got.b);
            // Walks backwards through the drawing order, so the first node that covers the point
            // and draws something is the topmost one.
            for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
                bool inside = x >= it->x && x < it->x + it->w && y >= it->y && y < it->y + it->h;
                bool draws = it->cls.find("ColorLayer") != std::string::npos || !it->frame.empty() || !it->text.empty();
                if (!inside || !draws) continue;
                // A translucent node blends with what lies below it, so no exact colour can be
                // expected and the point is given up.
                if (it->opacity != 255) break;
                if (it->cls.find("ColorLayer") != std::string::npos) {
                    EXPECT_TRUE(near(got, SDL_Color{Uint8(it->r), Uint8(it->g), Uint8(it->b), 255}))
                        << "colour layer at " << x << "," << y;
                    ++checked;
                } else if (!it->frame.empty() && assets && it->r == 255 && it->g == 255 && it->b == 255) {
                    SDL_Surface* picture = IMG_Load((std::string(assets) + "/" + it->frame).c_str());
                    // Only a picture shown at its own size matches the screen pixel for pixel; a
                    // scaled one is passed over.
                    if (picture && picture->w == static_cast<int>(it->w) && picture->h == static_cast<int>(it->h)) {
                        // Picture rows also count from the top: for a node at y = 50 with height
                        // 100, the point y = 100 lies in row 50 + 100 - 100 = 50.
                        SDL_Color want =
                            pixelAt(picture, static_cast<int>(x - it->x), static_cast<int>(it->y + it->h - y));
                        // A pixel that is not fully opaque lets the nodes behind show through, so
                        // it says nothing about the screenshot.
                        if (want.a == 255) {
                            EXPECT_TRUE(near(got, want)) << it->frame << " at " << x << "," << y;
                            ++checked;
                        }
                    }
                    if (picture) SDL_FreeSurface(picture);
                }
                // Only the topmost node is judged, whether or not it could be compared; the nodes
                // below it are hidden at this point.
                break;
            }
        }
    }
    // A label that nothing covers shows pixels of its colour inside its rectangle.
    for (size_t i = drawn.size(); i-- > 0;) {
        const DrawnNode& label = drawn[i];
        if (label.text.empty() || label.opacity != 255 || label.w < 1 || label.h < 1) continue;
        bool covered = false;
        // Only nodes drawn later can cover the label. Overlapping rectangles are enough to rule it
        // out, even where the node on top is partly transparent.
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const DrawnNode& o = drawn[j];
            bool draws = o.cls.find("ColorLayer") != std::string::npos || !o.frame.empty() || !o.text.empty();
            covered |= draws && o.x < label.x + label.w && label.x < o.x + o.w && o.y < label.y + label.h &&
                       label.y < o.y + o.h;
        }
        if (covered) continue;
        bool inked = false;
        SDL_Color want{Uint8(label.r), Uint8(label.g), Uint8(label.b), 255};
        // Rows run from the label's top edge down: y = 700 with height 20 gives rows 80 to 99. One
        // matching pixel is enough, because the edges of letters blend with the background.
        for (int py = static_cast<int>(800 - label.y - label.h); py < 800 - label.y && !inked; ++py) {
            for (int px = static_cast<int>(label.x); px < label.x + label.w && !inked; ++px) {
                // A label may reach past the screen, so pixels outside the 480 × 800 picture are
                // skipped.
                if (px >= 0 && py >= 0 && px < 480 && py < 800) inked = near(pixelAt(shot, px, py), want);
            }
        }
        EXPECT_TRUE(inked) << "label '" << label.text << "' shows none of its colour";
        ++checked;
        // The first label that passes the filters settles it; it is the topmost one that nothing
        // covers.
        break;
    }
    SDL_FreeSurface(shot);
    // Fails only when every sample point was black and no comparison was made either.
    EXPECT_TRUE(colours.size() > 1 || !colours.count(0) || checked > 0) << "the screenshot is all black";
    EXPECT_GT(checked, 0) << "no point of the screenshot could be checked against the tree";

    // Input: a raw touch, a tap on a node that is there, a drag, the Back key.
    expectOk(drive.send(R"({"cmd":"touch","x":240,"y":400})"), "touch");
    const DrawnNode* target = nullptr;
    // There is no break, so the last match wins, which is the one drawn latest. Nodes with tag -1
    // or without an area are left out. The pointer stays valid because `drawn` is not changed any
    // more.
    for (const DrawnNode& n : drawn)
        if (n.tag != -1 && n.w > 0 && n.h > 0) target = &n;
    if (target) {
        answer = drive.sendJson(json{{"cmd", "tap"}, {"tag", target->tag}});
        expectOk(answer, "tap");
        // The answer tells where the tap went, which must be the centre of the node's rectangle in
        // the tree taken earlier.
        EXPECT_NEAR(answer["x"].get<double>(), target->x + target->w / 2, 0.01);
        EXPECT_NEAR(answer["y"].get<double>(), target->y + target->h / 2, 0.01);
    }
    expectFailure(drive.send(R"({"cmd":"tap","tag":987654321})"), "no visible node with tag 987654321");
    expectFailure(drive.send(R"({"cmd":"tap","text":"no such words anywhere"})"), "no visible node with text");
    expectFailure(drive.send(R"({"cmd":"tap","frame":"missing.png","index":0})"), "no visible node with frame");
    // A tap needs one way to name its target, so a command without any is refused, not sent to
    // some default place.
    expectFailure(drive.send(R"({"cmd":"tap"})"), "exactly one of");
    expectOk(drive.send(R"({"cmd":"drag","x1":100,"y1":100,"x2":300,"y2":500,"steps":4})"), "drag");
    expectOk(drive.send(R"({"cmd":"back"})"), "back");
    answer = drive.send(R"({"cmd":"type","text":"abc"})");
    // Whether a text field has the focus depends on the scene reached by now, so both outcomes are
    // allowed, but a refusal must give the focus as its reason.
    if (!answer.value("ok", false)) expectFailure(answer, "focus");

    // Records: log lines once each, host calls, audio calls, the store as on disk.
    answer = drive.send(R"({"cmd":"log"})");
    expectOk(answer, "log");
    ASSERT_TRUE(answer["lines"].is_array());
    EXPECT_FALSE(answer["lines"].empty()) << "start-up writes to the log";
    answer = drive.send(R"({"cmd":"host"})");
    // The host may or may not have a bridge to record calls; without one the command must say so,
    // and the calls that need it are not tried.
    if (answer.value("ok", false)) {
        ASSERT_TRUE(answer["calls"].is_array());
        for (const json& call : answer["calls"]) EXPECT_TRUE(call["name"].is_string() && call["args"].is_array());
        expectOk(drive.send(R"({"cmd":"host-call","name":"getIsKavUpdate","args":[]})"), "host-call");
        // The refused name has to appear in the error, so that a misspelt call can be found from
        // the answer alone.
        expectFailure(drive.send(R"({"cmd":"host-call","name":"launchMissiles"})"), "launchMissiles");
    } else {
        expectFailure(answer, "bridge");
    }
    answer = drive.send(R"({"cmd":"audio"})");
    expectOk(answer, "audio");
    EXPECT_TRUE(answer["calls"].is_array());
    answer = drive.send(R"({"cmd":"store"})");
    expectOk(answer, "store");
    EXPECT_TRUE(answer["store"].is_object());

    // Bad lines are answered and the driver goes on.
    expectFailure(drive.send("this is not json"), "not a JSON line");
    expectFailure(drive.send(R"([1,2])"), "JSON object");
    expectFailure(drive.send(R"({"cmd":"fly"})"), "unknown command 'fly'");
    // The error must name the field in quotes, which tells a wrong value from an unknown command.
    expectFailure(drive.send(R"({"cmd":"frames","n":-1})"), "\"n\"");
    expectFailure(drive.send(R"({"cmd":"advance","seconds":"soon"})"), "\"seconds\"");
    // Shows that the five refused lines left the driver able to run a frame.
    expectOk(drive.send(R"({"cmd":"frames","n":1})"), "frames after bad lines");

    expectOk(drive.send(R"({"cmd":"quit"})"), "quit");
    // wait gives an optional: a program that outlasts the 30 seconds yields nothing, which is not
    // equal to 0 and fails as well.
    EXPECT_EQ(drive.child().wait(30), 0);
}

TEST_F(KavDrive, EndOfInputEndsCleanly) {
    DriveSession drive(data.path());
    expectOk(drive.send(R"({"cmd":"frames","n":1})"), "frames");
    // No quit is sent; the end of the input alone must lead to exit code 0. The answered frame
    // before it shows that the driver was already running.
    drive.child().closeInput();
    EXPECT_EQ(drive.child().wait(30), 0);
}

TEST_F(KavDrive, BadOptionsAreRefusedWithUsage) {
    // runCommand gives -1 for a program that never started or hung, so the 2 can only come from
    // the program itself.
    desktoptest::CommandResult r = desktoptest::runCommand({KAV_PROGRAM, "drive", "--version", "x"}, {}, 30);
    EXPECT_EQ(r.code, 2);
    r = desktoptest::runCommand({KAV_PROGRAM, "wander"}, {}, 30);
    EXPECT_EQ(r.code, 2);
    r = desktoptest::runCommand({KAV_PROGRAM, "--help"}, {}, 30);
    EXPECT_EQ(r.code, 0);
    // Only standard output is collected, so the help text has to be written there, not to standard
    // error.
    EXPECT_NE(r.out.find("kav drive"), std::string::npos);
}

} // namespace
