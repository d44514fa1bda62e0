// The `kav` program: `kav play` (the game in a window), `kav drive` (the game headless, driven by
// JSON lines) and `kav server` (the stand-in servers alone).
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/LogLevel.h"
#include "desktop/Options.h"
#include "desktop/driver/DriveFace.h"
#include "desktop/window/PlayFace.h"

#if KAV_HAVE_SERVER
#include "desktop/host/ServerModule.h"
#endif

namespace {

// The first argument picks the face, and the log level is settled before any face reads the rest.
// The server face answers help and version here and hands other arguments to the module, while
// play and drive share one options parser. Exit code 2 means a wrong command line, and 1 that the
// servers' module cannot be had. This helper compares whole arguments at any position, so --help
// counts even after another option.
bool asks(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& a) {
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return a == n; });
    });
}

} // namespace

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
    if (face == "--version" || face == "-V" || face == "version") {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    if (face != "play" && face != "drive" && face != "server") {
        std::fprintf(stderr, "kav: unknown face '%s'\n%s", face.c_str(), usageText().c_str());
        return 2;
    }

    std::vector<std::string> args(argv + 2, argv + argc);
    LogLevel level = LogLevel::Error;
    std::string error;
    if (!takeLogLevel(args, level, &error)) {
        std::fprintf(stderr, "kav %s: %s\n", face.c_str(), error.c_str());
        return 2;
    }
    applyLogLevel(level);

    if (face == "server") {
        // Answered before the module is opened, so help and version work in a build without the
        // servers too.
        if (asks(args, {"--help", "-h"})) {
            std::fputs(faceUsageText(face).c_str(), stdout);
            return 0;
        }
        if (asks(args, {"--version"})) {
            std::fputs(versionText().c_str(), stdout);
            return 0;
        }
#if KAV_HAVE_SERVER
        // The command gets a usual argument vector, with "server" in the place of the program's
        // name. The pointers lead into the strings of args, which must stay unchanged until the
        // command returns.
        std::vector<char*> serverArgv{argv[1]};
        for (std::string& a : args) serverArgv.push_back(a.data());
        serverArgv.push_back(nullptr);
        const ServerModule* module = serverModule(&error);
        if (!module) {
            std::fprintf(stderr, "kav server: %s\n", error.c_str());
            return 1;
        }
        // The closing null is not counted: "server" with two arguments makes four entries and a
        // count of 3.
        return module->runServerCommand(static_cast<int>(serverArgv.size()) - 1, serverArgv.data());
#else
        std::fputs("kav: this build has no stand-in servers\n", stderr);
        return 1;
#endif
    }

    ParsedOptions parsed = parseHostOptions(args, face == "play");
    // The order decides when several apply: help wins over a faulty option, and a faulty option
    // wins over version.
    if (parsed.help) {
        std::fputs(faceUsageText(face).c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "kav %s: %s\n(kav %s --help lists the options)\n", face.c_str(), parsed.error.c_str(),
                     face.c_str());
        return 2;
    }
    if (parsed.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }
    return face == "play" ? runPlayFace(parsed.options) : runDriveFace(parsed.options, std::cin, std::cout);
}
