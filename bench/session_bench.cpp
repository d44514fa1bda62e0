// session-bench: the client's memory over a whole session, drawn frame by frame in the software
// renderer as a window would be. The game runs in this process on the virtual clock (the driver's
// commands do the tapping); the stand-in servers run in a `kav server` process of their own, so
// the figures are the client's. Prints, from the kernel's own accounting of this process:
//   - the peak RSS of a full session: logo, registration, hub, a fight and its settlement;
//   - the RSS before and after 1 000 screen switches (hub <-> challenge screen);
//   - the RSS after 5 and after 30 minutes of play (fights one after another, every frame drawn).
// The long play draws one frame in `--draw-every` (default 10; every frame is updated), so that
// half an hour of play takes a few minutes, but for the second of each settlement; the session
// and the switches draw every frame.
// The full session's fight is timed frame by frame (update + software draw, at a window's pace)
// from the tap that asks for it to its settlement, with the worst frame and those over 8 ms.
// Usage: session-bench [--minutes M] [--switches N] [--draw-every K]
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <atomic>
#include <mutex>
#include <thread>
#include <malloc.h>

#include <nlohmann/json.hpp>

#include "desktop/driver/Driver.h"
#include "desktop/host/HostSession.h"
#include "stage/base/Log.h"
#include "stage/base/WallClock.h"
#include "stage/node/Director.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/render/SdlRenderer.h"
#include "stage/services/KeyValueStore.h"

extern char** environ;

namespace {

using json = nlohmann::json;
using kav::desktop::Driver;

bool isClass(const json& n, const char* cls) { return n.value("class", std::string()) == cls; }

// Tags of the screens on the way (the same the end-to-end tests use).
constexpr int kRegisterButton = 55;
constexpr int kOkButton = 6;
constexpr int kArenaBuilding = 10;
constexpr int kChallengeEntry = 40;
constexpr int kFightChoice = 50;
constexpr int kSettlementClose = 53;
constexpr double kFrame = 1.0 / 60.0;

// "VmHWM" (peak) or "VmRSS" (now) of a process, in MiB; 0 when unreadable.
double statusMiB(const std::string& field, const std::string& pid = "self") {
    std::ifstream in("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
    return 0;
}


// What the process's memory is made of: from the kernel (resident anonymous and file-backed
// pages) and from the allocator (heap in use, free but kept, and blocks mapped on their own).
struct MemoryBreakdown {
    double rss = 0, anonymous = 0, file = 0;       // MiB
    double heapUsed = 0, heapFree = 0, mapped = 0; // MiB
    std::string text() const {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%.1f MiB = %.1f anonymous + %.1f file-backed; allocator: %.1f in use on the heap, %.1f "
                      "free on the heap, %.1f in blocks of their own",
                      rss, anonymous, file, heapUsed, heapFree, mapped);
        return line;
    }
};

MemoryBreakdown memoryNow() {
    MemoryBreakdown m;
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        auto field = [&](const char* name, double& to) {
            const size_t n = std::strlen(name);
            if (line.compare(0, n, name) == 0) to = std::strtod(line.c_str() + n, nullptr) / 1024.0;
        };
        field("Rss:", m.rss);
        field("Anonymous:", m.anonymous);
    }
    m.file = m.rss - m.anonymous;
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    m.heapUsed = static_cast<double>(info.uordblks) / (1 << 20);
    m.heapFree = static_cast<double>(info.fordblks) / (1 << 20);
    m.mapped = static_cast<double>(info.hblkhd) / (1 << 20);
#endif
    return m;
}

// Watches the RSS every millisecond from a thread of its own and keeps the breakdown of its
// highest point (the peak falls inside a frame, on whichever thread allocates).
class PeakWatch {
public:
    PeakWatch() : thread_([this] { run(); }) {}
    ~PeakWatch() {
        stop_ = true;
        thread_.join();
    }
    MemoryBreakdown peak() {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

private:
    void run() {
        double best = 0;
        while (!stop_) {
            const double rss = statusMiB("VmRSS");
            if (rss > best + 0.05) {
                best = rss;
                MemoryBreakdown m = memoryNow();
                std::lock_guard<std::mutex> lock(mutex_);
                peak_ = m;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    MemoryBreakdown peak_;
    std::thread thread_;
};

// The stand-in servers in their own process; the first line of their output is the account URL.
class ServerProcess {
public:
    bool start(const std::string& dataDir) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = KAV_PROGRAM;
        char* argv[] = {program.data(), const_cast<char*>("server"), const_cast<char*>("--data"),
                        const_cast<char*>(dataDir.c_str()), nullptr};
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            return false;
        }
        FILE* f = fdopen(out[0], "r");
        char line[512] = {};
        if (!f || !std::fgets(line, sizeof line, f)) return false;
        url_ = line;
        while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
        output_ = f; // kept open: the server may print more
        return !url_.empty();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (output_) std::fclose(output_);
    }
    const std::string& url() const { return url_; }
    double peakMiB() const { return pid_ > 0 ? statusMiB("VmHWM", std::to_string(pid_)) : 0; }

private:
    pid_t pid_ = -1;
    std::string url_;
    FILE* output_ = nullptr;
};

// The game driven by commands, every frame drawn into a 480 x 800 software canvas.
class DrawnSession {
public:
    explicit DrawnSession(Driver& driver) : driver_(driver) {}

    json command(const json& c) {
        json answer = driver_.handleLine(c.dump());
        if (!answer.value("ok", false)) lastError_ = c.dump() + ": " + answer.dump();
        return answer;
    }
    bool ok(const json& c) { return command(c).value("ok", false); }

    // Frames of virtual time, each updated and (one in drawEvery, or every one with `drawAll`) drawn.
    void advance(double seconds, bool drawAll = false) {
        stage::Director& director = stage::Director::instance();
        const long frames = static_cast<long>(seconds / kFrame + 0.5);
        for (long i = 0; i < frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (++frame_ % drawEvery_ != 0 && !drawAll) {
                director.mainLoop(kFrame);
            } else {
                canvas_.renderer().beginFrame();
                director.setRenderer(&canvas_.renderer());
                director.mainLoop(kFrame);
                director.setRenderer(nullptr);
                canvas_.renderer().endFrame();
                ++framesDrawn_;
            }
            if (frameTimes_) {
                frameTimes_->push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                // Timed frames come at a window's pace: the pictures decoded off the main thread
                // in the meantime arrive as they would on a screen.
                std::this_thread::sleep_until(t0 + std::chrono::microseconds(static_cast<long>(kFrame * 1e6)));
            }
        }
    }
    // Every frame from now on is timed (update and drawing, wall clock) into `times`, and paced
    // at a window's 60 a second; null stops.
    void timeFrames(std::vector<double>* times) { frameTimes_ = times; }
    void drawEvery(int n) { drawEvery_ = std::max(1, n); }
    // Until no request is pending and every answer has been delivered, drawing as it goes. The
    // driver's own records (log, requests, host calls) are taken as a script would take them:
    // a window keeps none of them.
    void settle() {
        command({{"cmd", "log"}});
        command({{"cmd", "net"}});
        command({{"cmd", "host"}});
        for (int round = 0; round < 40; ++round) {
            advance(2 * kFrame);
            json answer = command({{"cmd", "wait-net"}, {"timeout", 20}});
            if (!answer.value("ok", false) || answer.value("frames", 0) == 0) return;
        }
    }
    json tree() { return command({{"cmd", "tree"}}); }
    std::string screen() {
        const json t = tree();
        const json& children = t["tree"]["children"];
        if (!children.is_array() || children.empty()) return {};
        return children[0].value("class", std::string());
    }
    bool screenHas(const std::string& cls) {
        const json t = tree();
        const json& children = t["tree"]["children"];
        if (!children.is_array() || children.empty()) return false;
        for (const json& c : children[0]["children"]) {
            if (c.value("class", std::string()) == cls) return true;
        }
        return false;
    }
    // Taps the centre of the first node under the screen that `match` accepts.
    // With `inner`: the first node of that class inside the matched one.
    bool touchFirst(const std::function<bool(const json&)>& match, const char* inner = nullptr) {
        const json t = tree();
        const json* found = find(t["tree"], match);
        if (found && inner) found = find(*found, [inner](const json& n) { return isClass(n, inner); });
        if (!found) return false;
        const json& r = (*found)["rect"];
        const double x = r[0].get<double>() + r[2].get<double>() / 2, y = r[1].get<double>() + r[3].get<double>() / 2;
        return ok({{"cmd", "touch"}, {"x", x}, {"y", y}});
    }
    long framesDrawn() const { return framesDrawn_; }
    const std::string& lastError() const { return lastError_; }

private:
    static const json* find(const json& node, const std::function<bool(const json&)>& match) {
        if (match(node)) return &node;
        if (node.contains("children")) {
            for (const json& c : node["children"]) {
                if (const json* f = find(c, match)) return f;
            }
        }
        return nullptr;
    }

    Driver& driver_;
    stage::OffscreenCanvas canvas_;
    long framesDrawn_ = 0;
    long frame_ = 0;
    int drawEvery_ = 1;
    std::vector<double>* frameTimes_ = nullptr;
    std::string lastError_;
};


// Logo, quick registration, the first server, a new character, the notice: ends on the hub. The
// device is one whose player went through the newbie guide before (it would hold the hub).
bool enterHub(DrawnSession& s) {
    stage::KeyValueStore::instance().setBool("isNewbie", false);
    s.advance(1.0);
    for (double waited = 0; s.screen() == "KavLogoLayer" && waited < 8; waited += 0.25) {
        s.settle();
        s.advance(0.25);
    }
    if (s.screen() != "LogingLayer") return false;
    s.ok({{"cmd", "tap"}, {"tag", kRegisterButton}});
    s.settle();
    if (s.screen() != "ServerListLayer") return false;
    // The first server row lies in the list's scroll view.
    if (!s.touchFirst(
            [](const json& n) {
                if (!isClass(n, "ScrollView")) return false;
                return true;
            },
            "MenuItemSprite")) {
        return false;
    }
    s.settle();
    if (s.screen() == "UserRegisterLayer") {
        s.ok({{"cmd", "tap"}, {"tag", kOkButton}});
        s.settle();
    }
    if (s.screen() == "NoticeLayer") {
        s.ok({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        s.settle();
    }
    s.advance(1.0);
    return s.screen() == "MainLayer";
}

// Hub -> the arena's list -> the challenge screen.
bool openChallenge(DrawnSession& s) {
    if (!s.ok({{"cmd", "tap"}, {"tag", kArenaBuilding}})) return false;
    s.advance(2 * kFrame);
    if (!s.ok({{"cmd", "tap"}, {"tag", kChallengeEntry}})) return false;
    s.settle();
    return s.screen() == "ChallengeLayer";
}

// The challenge screen's back button.
bool backToHub(DrawnSession& s) {
    if (!s.ok({{"cmd", "tap"}, {"frame", "fanhui.png"}})) return false;
    s.settle();
    return s.screen() == "MainLayer";
}

// The times of a fight's frames: from the tap that asks for it to its settlement, and the
// settlement's first second.
struct FightFrames {
    std::vector<double> fight, settlement;
};

// From the challenge screen: the top opponent, the fight played to its settlement, closed.
// Returns the virtual seconds it took (0 when no fight came). With `frames`, its frames are timed.
double fightOnce(DrawnSession& s, FightFrames* frames = nullptr) {
    if (!s.touchFirst([](const json& n) { return isClass(n, "TableViewCell"); })) return 0;
    if (frames) s.timeFrames(&frames->fight);
    if (!s.ok({{"cmd", "tap"}, {"tag", kFightChoice}})) return 0;
    s.settle();
    double waited = 0;
    while (!s.screenHas("FightSettlementLayer") && waited < 300) {
        s.advance(0.5);
        waited += 0.5;
        if (!s.screenHas("FightLayer") && !s.screenHas("FightSettlementLayer")) {
            s.timeFrames(nullptr);
            return waited;
        }
    }
    // The settlement is drawn every frame, as in a window: it uploads the hub's sheets over its
    // frames (the fight let go of them), which one frame drawn in ten would leave half done.
    if (frames) s.timeFrames(&frames->settlement);
    s.advance(1.0, true);
    s.timeFrames(nullptr);
    s.ok({{"cmd", "tap"}, {"tag", kSettlementClose}});
    s.settle();
    return waited + 1.0;
}

// The worst of some frames and how many took longer than the fight's 8 ms.
void printFrames(const char* what, const std::vector<double>& times) {
    constexpr double kFightFrameMs = 8;
    if (times.empty()) return;
    const auto worst = std::max_element(times.begin(), times.end());
    const long over = std::count_if(times.begin(), times.end(), [](double t) { return t > kFightFrameMs; });
    std::printf(
        "  %s (update + software draw, every frame drawn): %zu frames, worst %.2f ms (#%ld), %ld over %.0f ms\n", what,
        times.size(), *worst, static_cast<long>(worst - times.begin()) + 1, over, kFightFrameMs);
}

} // namespace

int main(int argc, char** argv) {
    double minutes = 30;
    int switches = 1000;
    int drawEvery = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--switches")) switches = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--draw-every")) drawEvery = std::atoi(argv[i + 1]);
    }
    stage::setLogToStderr(false);
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "kav-session-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;

    int code = 0;
    {
        ServerProcess servers;
        if (!servers.start(folder + "/server")) {
            std::fprintf(stderr, "session-bench: the servers did not start (%s)\n", KAV_PROGRAM);
            return 1;
        }
        if (SDL_Init(0) != 0) return 1;
        const double startedAt = stage::wallClockSeconds();
        stage::setWallClockSource([startedAt] { return startedAt + stage::Director::instance().totalTime(); });
        kav::desktop::HostOptions options;
        options.dataDir = folder + "/client";
        const char* assets = std::getenv("KAV_ASSETS");
        options.assetDir = assets && *assets ? assets : KAV_ASSET_DIR;
        options.accountUrl = servers.url();
        kav::desktop::HostSession session(options, kav::desktop::Face::Drive);
        std::string error;
        if (!session.start({480, 800}, &error)) {
            std::fprintf(stderr, "session-bench: %s\n", error.c_str());
            return 1;
        }
        {
            Driver driver(session);
            DrawnSession s(driver);
            const auto t0 = std::chrono::steady_clock::now();
            PeakWatch watch;
            bool ok = enterHub(s);
            const double hubPeak = statusMiB("VmHWM");
            const MemoryBreakdown atHub = memoryNow();
            double fightSeconds = 0;
            FightFrames fightFrames;
            if (ok) ok = openChallenge(s);
            if (ok) fightSeconds = fightOnce(s, &fightFrames);
            if (ok) ok = fightSeconds > 0 && s.screen() == "ChallengeLayer" && backToHub(s);
            const double sessionPeak = statusMiB("VmHWM");
            std::printf("Client memory (software drawing of every frame at 480 x 800, servers in their own process)\n");
            if (!ok) {
                std::printf("  the session did not reach its end: %s (screen %s)\n", s.lastError().c_str(),
                            s.screen().c_str());
                code = 1;
            } else {
                std::printf(
                    "  full session (logo, hub, a %.0f s fight, its settlement): peak RSS %.1f MiB "
                    "(%.1f MiB on reaching the hub)\n",
                    fightSeconds, sessionPeak, hubPeak);
                std::printf("  at its highest: %s\n  on the hub:     %s\n", watch.peak().text().c_str(),
                            atHub.text().c_str());
                printFrames("that fight's frames from the tap to the settlement", fightFrames.fight);
                printFrames("the settlement's first second", fightFrames.settlement);
                // Screen switches: hub -> challenge screen -> hub counts two.
                const int warmUp = std::min(100, switches / 2);
                double rssAfterWarmUp = statusMiB("VmRSS");
                int done = 0;
                while (done < switches && ok) {
                    ok = openChallenge(s) && backToHub(s);
                    done += 2;
                    if (done == warmUp) rssAfterWarmUp = statusMiB("VmRSS");
                }
                const double rssAfterSwitches = statusMiB("VmRSS");
                std::printf("  %d screen switches: RSS %.1f MiB after %d, %.1f MiB after %d (%+.1f MiB)%s\n", done,
                            rssAfterWarmUp, warmUp, rssAfterSwitches, done, rssAfterSwitches - rssAfterWarmUp,
                            ok ? "" : " - stopped early");
                // Play: fights one after another from the challenge screen, every frame drawn.
                const double playStart = stage::Director::instance().totalTime();
                s.drawEvery(drawEvery);
                const double checkpoint = std::min(5.0, minutes / 6) * 60;
                double rssAt5 = 0;
                int fights = 0;
                if (ok) ok = openChallenge(s);
                while (ok) {
                    const double played = stage::Director::instance().totalTime() - playStart;
                    if (played >= minutes * 60) break;
                    if (rssAt5 == 0 && played >= checkpoint) rssAt5 = statusMiB("VmRSS");
                    if (fightOnce(s) > 0)
                        ++fights;
                    else
                        s.advance(5); // no fight came: the screen idles a while
                    if (s.screen() != "ChallengeLayer") ok = openChallenge(s) || (backToHub(s) && openChallenge(s));
                }
                const double rssAtEnd = statusMiB("VmRSS");
                std::printf(
                    "  %.0f minutes of play (%d fights, one frame in %d drawn): RSS %.1f MiB after %.0f minutes, %.1f MiB at the end "
                    "(%+.1f MiB); peak RSS %.1f MiB%s\n",
                    minutes, fights, drawEvery, rssAt5, checkpoint / 60, rssAtEnd, rssAt5 > 0 ? rssAtEnd - rssAt5 : 0.0,
                    statusMiB("VmHWM"), ok ? "" : " - stopped early");
                const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::printf("  %ld frames drawn in %.0f s; the servers' own peak RSS %.1f MiB\n", s.framesDrawn(), secs,
                            servers.peakMiB());
                if (!ok) std::printf("  last failure: %s\n", s.lastError().c_str());
            }
        }
        session.shutdown();
        stage::setWallClockSource({});
        SDL_Quit();
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return code;
}
