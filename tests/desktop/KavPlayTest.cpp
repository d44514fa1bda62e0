// `kav play` under a virtual X display: its window maps, shows the game's first screen (found in a
// screenshot of the whole display by its likeness to the same screen drawn headless), takes the Back
// key, and closes cleanly with exit code 0 when the window manager's close message arrives.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "support/TempFolder.h"
#include "XwdImage.h"

using desktoptest::ChildProcess;
using desktoptest::runCommand;
using nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool before(Clock::time_point deadline) { return Clock::now() < deadline; }
Clock::time_point in(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

uint32_t rgbAt(SDL_Surface* s, int x, int y) {
    Uint32 value = 0;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(&value, p, s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

bool near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
        if (d < -40 || d > 40) return false;
    }
    return true;
}

// Headless screenshots of the first screen at a few moments of its first seconds (it may fade in
// and move on to the next screen), as 0xRRGGBB rows of 480 × 800.
std::vector<desktoptest::RgbImage> firstScreenShots(const std::string& shotDir) {
    TempFolder data{"kav-play"};
    ChildProcess drive({KAV_PROGRAM, "drive", "--data", data.path(), "--embedded"});
    std::vector<std::string> paths;
    auto send = [&](const json& c) {
        drive.write(c.dump() + "\n");
        return drive.readLine(60).value_or("");
    };
    for (double step : {0.5, 1.0, 1.5, 2.0, 3.0, 5.0}) {
        send({{"cmd", "advance"}, {"seconds", step}});
        send({{"cmd", "wait-net"}, {"timeout", 5}});
        std::string path = shotDir + "/first-" + std::to_string(paths.size()) + ".png";
        send({{"cmd", "shot"}, {"path", path}});
        paths.push_back(path);
    }
    send({{"cmd", "quit"}});
    drive.wait(30);

    std::vector<desktoptest::RgbImage> shots;
    for (const std::string& path : paths) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) continue;
        desktoptest::RgbImage image;
        image.width = s->w;
        image.height = s->h;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) image.pixels.push_back(rgbAt(s, x, y));
        }
        SDL_FreeSurface(s);
        shots.push_back(std::move(image));
    }
    return shots;
}

// How well the window's area of the display matches a headless shot stretched onto it: the share
// of all sampled points, and of the "ink" points (those not of the shot's most common colour),
// whose colour is found around the matching point of the shot.
struct Likeness {
    double all = 0, ink = 0;
    long inkSamples = 0;
    uint32_t background = 0;
};

Likeness compare(const desktoptest::RgbImage& screen, const int g[4], const desktoptest::RgbImage& shot) {
    std::map<uint32_t, long> counts;
    for (size_t i = 0; i < shot.pixels.size(); i += 7) ++counts[shot.pixels[i]];
    Likeness l;
    long best = 0;
    for (const auto& [c, n] : counts)
        if (n > best) best = n, l.background = c;

    long samples = 0, matched = 0, inkMatched = 0;
    for (int wy = 0; wy < g[3]; wy += 3) {
        for (int wx = 0; wx < g[2]; wx += 3) {
            int sx = g[0] + wx, sy = g[1] + wy;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
            uint32_t got = screen.at(sx, sy);
            int px = wx * shot.width / g[2], py = wy * shot.height / g[3];
            bool ink = shot.at(px, py) != l.background;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    int qx = px + dx, qy = py + dy;
                    if (qx >= 0 && qy >= 0 && qx < shot.width && qy < shot.height) found = near(got, shot.at(qx, qy));
                }
            }
            ++samples;
            matched += found;
            if (ink) ++l.inkSamples, inkMatched += found;
        }
    }
    l.all = samples ? static_cast<double>(matched) / samples : 0;
    l.ink = l.inkSamples ? static_cast<double>(inkMatched) / l.inkSamples : 0;
    return l;
}

// The window shows the shot: nearly everything matches, and so does most of what is drawn on the
// background (a window left black matches a black screen's background, but not its drawing).
bool shows(const Likeness& l) {
    if (l.all < 0.9) return false;
    if (l.inkSamples > 20) return l.ink >= 0.6;
    return l.background != 0;
}

// Our own X client: the window's place on the screen and the close message a window manager sends.
class XClient {
public:
    explicit XClient(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
    ~XClient() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }
    // x, y, width, height of the window on the root window.
    bool geometry(Window w, int out[4]) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy_, w, &a)) return false;
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        out[0] = x, out[1] = y, out[2] = a.width, out[3] = a.height;
        return a.map_state == IsViewable;
    }
    // What another client (a window killer) may do to the window behind the program's back.
    void destroy(Window w) {
        XDestroyWindow(dpy_, w);
        XFlush(dpy_);
    }
    void sendClose(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }

private:
    Display* dpy_;
};

// Xvfb, ended with SIGTERM so that it removes its lock file and socket.
struct XServer {
    ChildProcess process{{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}};
    ~XServer() {
        process.signal(SIGTERM);
        process.wait(30);
    }
};

// Reads whatever the program has written, so that it never blocks on a full pipe.
void drain(ChildProcess& child, std::vector<std::string>& lines, double seconds) {
    while (auto line = child.readLine(seconds)) {
        lines.push_back(*line);
        seconds = 0.01;
    }
}

bool saw(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(KavPlay, WindowShowsTheGameTakesBackAndClosesCleanly) {
    IMG_Init(IMG_INIT_PNG);
    TempFolder scratch{"kav-play"}, data{"kav-play"};
    std::vector<desktoptest::RgbImage> shots = firstScreenShots(scratch.path());
    ASSERT_FALSE(shots.empty()) << "the headless first screen gave no screenshot";

    // A virtual X display; -displayfd picks a free display number and reports it once serving.
    XServer server;
    ChildProcess& xvfb = server.process;
    ASSERT_TRUE(xvfb.started());
    auto number = xvfb.readLine(30);
    ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
    const std::string display = ":" + *number;
    const std::map<std::string, std::string> env = {{"DISPLAY", display},
                                                    {"SDL_VIDEODRIVER", "x11"},
                                                    {"SDL_AUDIODRIVER", "dummy"},
                                                    {"SDL_RENDER_DRIVER", "software"},
                                                    {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};

    ChildProcess play({KAV_PROGRAM, "play", "--data", data.path(), "--log-level", "debug"}, env, true);
    ASSERT_TRUE(play.started());
    std::vector<std::string> output;

    auto found = runCommand({"xdotool", "search", "--sync", "--name", "^kav$"}, env, 60);
    drain(play, output, 0.01);
    ASSERT_EQ(found.code, 0) << "the window never mapped";
    const Window window = std::stoul(found.out);
    XClient x(display);
    ASSERT_TRUE(x.ok());
    {
        // The design size fits this screen, so the window opens at it.
        int g[4] = {0, 0, 0, 0};
        for (auto deadline = in(30); !x.geometry(window, g) && before(deadline);) drain(play, output, 0.1);
        EXPECT_EQ(g[2], 480);
        EXPECT_EQ(g[3], 800);
    }

    // Screenshots of the whole display until the window's area shows the first screen's colours.
    bool shown = false;
    std::string lastProblem;
    for (auto deadline = in(60); !shown && before(deadline);) {
        drain(play, output, 0.2);
        int g[4];
        if (!x.geometry(window, g)) {
            lastProblem = "window not viewable";
            continue;
        }
        auto dump = runCommand({"xwd", "-root", "-silent", "-display", display}, {}, 30);
        std::string why;
        auto image = desktoptest::readXwd(dump.out, &why);
        if (!image) {
            lastProblem = "xwd: " + why;
            continue;
        }
        lastProblem = "window " + std::to_string(g[2]) + "x" + std::to_string(g[3]) + " at " + std::to_string(g[0]) +
                      "," + std::to_string(g[1]) + ":";
        for (const desktoptest::RgbImage& shot : shots) {
            Likeness l = compare(*image, g, shot);
            shown = shown || shows(l);
            lastProblem += " (all " + std::to_string(l.all) + ", ink " + std::to_string(l.ink) + " of " +
                           std::to_string(l.inkSamples) + ")";
        }
    }
    EXPECT_TRUE(shown) << lastProblem;
    std::fprintf(stderr, "likeness of the window to the headless shots: %s\n", lastProblem.c_str());

    // The Back key reaches the game through the keyboard.
    runCommand({"xdotool", "windowfocus", "--sync", std::to_string(window)}, env, 20);
    EXPECT_EQ(runCommand({"xdotool", "key", "Escape"}, env, 20).code, 0);
    for (auto deadline = in(30); !saw(output, "Back key") && before(deadline);) drain(play, output, 0.2);
    EXPECT_TRUE(saw(output, "Back key"));

    // The window manager's close request ends the program cleanly.
    x.sendClose(window);
    std::optional<int> code;
    for (auto deadline = in(60); !code && before(deadline);) {
        drain(play, output, 0.1);
        code = play.wait(0.1);
    }
    drain(play, output, 0.01);
    EXPECT_EQ(code, 0);
    if (::testing::Test::HasFailure()) {
        for (const std::string& l : output) std::fprintf(stderr, "kav play: %s\n", l.c_str());
    }
}

// A returning player's window is titled with his character's name, so that two windows tell their
// players apart. A window destroyed by another X client is a request to quit: the game shuts down in
// order and the program ends with 0, not with an X error.
TEST(KavPlay, TitleNamesTheCharacterAndADestroyedWindowEndsCleanly) {
    TempFolder data{"kav-play"};
    // The name the character was created with, as the game stores it.
    std::ofstream(data.path() + "/store.kv") << "s userNickName=GoldHawk\n";
    XServer server;
    ASSERT_TRUE(server.process.started());
    auto number = server.process.readLine(30);
    ASSERT_TRUE(number && !number->empty()) << "Xvfb did not start";
    const std::string display = ":" + *number;
    const std::map<std::string, std::string> env = {
        {"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    ChildProcess play({KAV_PROGRAM, "play", "--data", data.path(), "--log-level", "debug"}, env, true);
    ASSERT_TRUE(play.started());
    std::vector<std::string> output;
    // Once the first screen is up the window is the one the game keeps.
    for (auto deadline = in(60); !saw(output, "KavLogoLayer") && before(deadline);) drain(play, output, 0.2);
    auto found = runCommand({"xdotool", "search", "--sync", "--name", "^GoldHawk - kav$"}, env, 60);
    ASSERT_EQ(found.code, 0) << "no window titled with the character's name";
    XClient x(display);
    ASSERT_TRUE(x.ok());
    x.destroy(std::stoul(found.out));

    std::optional<int> code;
    for (auto deadline = in(60); !code && before(deadline);) {
        drain(play, output, 0.1);
        code = play.wait(0.1);
    }
    drain(play, output, 0.01);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(saw(output, "destroyed from outside"));
    EXPECT_FALSE(saw(output, "X Error"));
    if (::testing::Test::HasFailure()) {
        for (const std::string& l : output) std::fprintf(stderr, "kav play: %s\n", l.c_str());
    }
}

} // namespace
