// The `kav` program: `kav play` (the game in a window), `kav drive` (the game headless, driven by
// JSON lines) and `kav server` (the stand-in servers alone).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/driver/DriveFace.h"
#include "desktop/window/PlayFace.h"

#if KAV_HAVE_SERVER
#include "server/ServerCommand.h"
#endif

int main(int argc, char** argv) {
    using namespace kav::desktop;
    if (argc < 2) {
        std::fputs(usageText().c_str(), stderr);
        return 2;
    }
    const std::string face = argv[1];
    if (face == "--help" || face == "-h" || face == "help") {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (face == "server") {
#if KAV_HAVE_SERVER
        return kav::server::runServerCommand(argc - 1, argv + 1);
#else
        std::fputs("kav: this build has no stand-in servers\n", stderr);
        return 1;
#endif
    }
    if (face != "play" && face != "drive") {
        std::fprintf(stderr, "kav: unknown face '%s'\n%s", face.c_str(), usageText().c_str());
        return 2;
    }

    std::vector<std::string> args(argv + 2, argv + argc);
    ParsedOptions parsed = parseHostOptions(args, face == "play");
    if (parsed.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kav %s: %s\n%s", face.c_str(), parsed.error.c_str(), usageText().c_str());
        return 2;
    }
    return face == "play" ? runPlayFace(parsed.options) : runDriveFace(parsed.options, std::cin, std::cout);
}
