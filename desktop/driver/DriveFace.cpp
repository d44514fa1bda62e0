// The headless face.
#include "desktop/driver/DriveFace.h"

#include <SDL.h>

#include <cstdio>
#include <istream>
#include <ostream>

#include "desktop/driver/Driver.h"
#include "stage/base/WallClock.h"
#include "stage/node/Director.h"
#include "desktop/host/HostSession.h"

namespace kav::desktop {

int runDriveFace(const HostOptions& options, std::istream& in, std::ostream& out) {
    // No window: SDL only for its image and font parts (screenshots are drawn in memory).
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "kav drive: SDL did not start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    // The wall clock runs with the virtual one: from the real time at start, plus the seconds the
    // script has advanced, so caches age as the script says and not as fast as it runs.
    const double startedAt = stage::wallClockSeconds();
    stage::setWallClockSource([startedAt] { return startedAt + stage::Director::instance().totalTime(); });
    {
        HostSession session(options, Face::Drive);
        Driver driver(session);
        std::string error;
        if (!session.start({480, 800}, &error)) {
            std::fprintf(stderr, "kav drive: %s\n", error.c_str());
            code = 1;
        } else {
            code = driver.run(in, out);
        }
        session.shutdown();
    }
    stage::setWallClockSource({});
    SDL_Quit();
    return code;
}

} // namespace kav::desktop
