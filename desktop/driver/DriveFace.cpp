// The headless face.
#include "desktop/driver/DriveFace.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <istream>
#include <ostream>

#include "desktop/driver/Driver.h"
#include "desktop/replay/SessionReplayer.h"
#include "stage/base/WallClock.h"
#include "stage/node/Director.h"
#include "desktop/host/HostSession.h"

namespace kav::desktop {

namespace {

// A replay that was not given a data folder works in a fresh one of its own, removed at the end, so
// that it never touches the user's store.
struct ReplayFolder {
    std::string path;
    ~ReplayFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

} // namespace

int runDriveFace(const HostOptions& given, std::istream& in, std::ostream& out) {
    HostOptions options = given;
    std::unique_ptr<SessionReplayer> replayer;
    ReplayFolder replayFolder;
    double startedAt = stage::wallClockSeconds();
    if (!given.replayPath.empty()) {
        std::string why;
        std::optional<Recording> recording = readRecording(given.replayPath, &why);
        if (!recording) {
            std::fprintf(stderr, "kav drive: %s\n", why.c_str());
            return 2;
        }
        options = replayOptions(*recording, given);
        if (!given.dataGiven) {
            std::string pattern = (std::filesystem::temp_directory_path() / "kav-replay-XXXXXX").string();
            if (!mkdtemp(pattern.data())) {
                std::fprintf(stderr, "kav drive: no temporary folder for the replay\n");
                return 1;
            }
            options.dataDir = replayFolder.path = pattern;
        }
        if (!prepareReplayData(*recording, options.dataDir, options.dataDir + "/secret.key", &why)) {
            std::fprintf(stderr, "kav drive: cannot prepare the replay's data folder: %s\n", why.c_str());
            return 1;
        }
        if (recording->start.contains("wallClock") && recording->start["wallClock"].is_number()) {
            startedAt = recording->start["wallClock"].get<double>();
        }
        replayer = std::make_unique<SessionReplayer>(std::move(*recording), given.live);
    }
    // No window: SDL only for its image and font parts (screenshots are drawn in memory).
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "kav drive: SDL did not start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    // The wall clock runs with the virtual one: from the real time at start (a replay: the
    // recorded one), plus the seconds the script has advanced, so caches age as the script says.
    stage::setWallClockSource([startedAt] { return startedAt + stage::Director::instance().totalTime(); });
    {
        HostSession session(options, Face::Drive);
        if (replayer) {
            SessionReplayer* r = replayer.get();
            session.setHttpClientWrapper(
                [r](std::shared_ptr<stage::HttpClient> inner) { return r->wrap(std::move(inner)); });
        }
        Driver driver(session);
        std::string error;
        if (!session.start({480, 800}, &error)) {
            std::fprintf(stderr, "kav drive: %s\n", error.c_str());
            code = 1;
        } else {
            if (replayer) {
                // The replay's outcome is the first answer line; the script's commands follow.
                nlohmann::json outcome = replayer->run(driver);
                out << outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
                out.flush();
            }
            code = driver.run(in, out);
        }
        session.shutdown();
    }
    stage::setWallClockSource({});
    SDL_Quit();
    return code;
}

} // namespace kav::desktop
