// Reading the options of `kav play` and `kav drive`.
#include "desktop/Options.h"

#include <charconv>
#include <cstdlib>

#ifndef KAV_PROGRAM_VERSION
#define KAV_PROGRAM_VERSION "0.0.0"
#endif

#ifndef KAV_ASSET_DIR
// A relative path, so a build that defines nothing looks for the assets under the working
// directory.
#define KAV_ASSET_DIR "assets"
#endif

namespace kav::desktop {
namespace {

// Accepts the text only if from_chars consumed all of it: "12" and "-3" pass, while "", "+3", "
// 3", "12x" and a number too large for int fail. On "12x" out has already become 12 when false is
// returned, so callers must not use it after a failure.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Treats a variable that is set but empty like one that is unset, so an empty XDG_DATA_HOME falls
// through to HOME instead of giving "/kav".
std::string nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

} // namespace

std::string defaultDataDir() {
    std::string xdg = nonEmptyEnv("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/kav";
    std::string home = nonEmptyEnv("HOME");
    if (!home.empty()) return home + "/.local/share/kav";
    return "kav-data";
}

std::string defaultAssetDir() {
    std::string env = nonEmptyEnv("KAV_ASSETS");
    return env.empty() ? std::string(KAV_ASSET_DIR) : env;
}

// An option given twice keeps its last value. Callers should look at error first, since help or
// version may be set beside it: reading goes on after both.
ParsedOptions parseHostOptions(const std::vector<std::string>& args, bool forPlay) {
    ParsedOptions parsed;
    HostOptions& o = parsed.options;
    o.dataDir = defaultDataDir();
    o.assetDir = defaultAssetDir();
    bool embeddedAsked = false;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        // Fetches the value of the current option. An inline value wins, even an empty one as in
        // "--channel="; otherwise the next argument is consumed by advancing i, which keeps the
        // loop from reading it again as an option. On false the error is already set and the
        // caller just returns.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) {
                parsed.error = name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            parsed.help = true;
        } else if (name == "--short-tournaments") {
            if (hasInlineValue) {
                parsed.error = "--short-tournaments takes no value";
                return parsed;
            }
            o.shortTournaments = true;
        } else if (name == "--version" && !hasInlineValue &&
                   (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
            // Alone, it asks for the program's version; with a number, it is the installed version
            // the host reports (kept under this name for the scripts that pass it).
            parsed.version = true;
        } else if (name == "--embedded") {
            if (hasInlineValue) {
                parsed.error = "--embedded takes no value";
                return parsed;
            }
            embeddedAsked = true;
        } else if (name == "--live" && !forPlay) {
            // The face is part of the branch condition, so `kav play --live` ends in the
            // unknown-option error below.
            if (hasInlineValue) {
                parsed.error = "--live takes no value";
                return parsed;
            }
            o.live = true;
        } else if ((name == "--record" && forPlay) || (name == "--replay" && !forPlay)) {
            // Each of the two belongs to one face: --record to play, --replay to drive. On the
            // other face the name falls through to the unknown-option error.
            if (!takeValue()) return parsed;
            if (value.empty()) {
                parsed.error = name + " needs a file";
                return parsed;
            }
            (forPlay ? o.recordPath : o.replayPath) = value;
        } else if (name == "--data" || name == "--assets" || name == "--account-url" || name == "--channel" ||
                   name == "--version" || name == "--host-version" || name == "--location") {
            if (!takeValue()) return parsed;
            if (name == "--data") {
                if (value.empty()) {
                    parsed.error = "--data needs a folder";
                    return parsed;
                }
                o.dataDir = value;
                // Lets runDriveFace tell a chosen folder from the default: a replay without --data
                // works in a temporary folder instead.
                o.dataGiven = true;
            } else if (name == "--assets") {
                if (value.empty()) {
                    parsed.error = "--assets needs a folder";
                    return parsed;
                }
                o.assetDir = value;
            } else if (name == "--account-url") {
                // rfind with position 0 is a prefix test. It is case-sensitive and looks at
                // nothing after the scheme; an empty value fails it too.
                if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                    parsed.error = "--account-url must be an http:// or https:// address, not '" + value + "'";
                    return parsed;
                }
                o.accountUrl = value;
            } else if (name == "--channel") {
                o.channel = value;
            } else if (name == "--version" || name == "--host-version") {
                // --version gets here only with a value, inline or as a next word that does not
                // start with "--"; the earlier branch has taken the bare form. So "--version 7"
                // sets the reported version to 7, and "--version --embedded" asks for the
                // program's own.
                if (!parseInt(value, o.version)) {
                    parsed.error = name + " needs a whole number, not '" + value + "'";
                    return parsed;
                }
            } else {
                // Splits at the first comma and keeps both parts as plain text: "1.5,2,3" gives
                // "1.5" and "2,3", and "," gives two empty texts.
                size_t comma = value.find(',');
                if (comma == std::string::npos) {
                    parsed.error = "--location needs two values separated by a comma (FIRST,SECOND)";
                    return parsed;
                }
                o.locationFirst = value.substr(0, comma);
                o.locationSecond = value.substr(comma + 1);
            }
        } else {
            // Quotes args[i] rather than name, so the message shows the word as typed, with any
            // "=value" part.
            parsed.error = "unknown option '" + args[i] + "'";
            return parsed;
        }
    }

    // Tested after the loop, so that --live may stand before or after --replay on the command
    // line.
    if (o.live && o.replayPath.empty()) {
        parsed.error = "--live goes with --replay FILE";
        return parsed;
    }
    if (embeddedAsked && !o.accountUrl.empty()) {
        parsed.error = "--embedded and --account-url exclude each other";
        return parsed;
    }
    // Play starts the servers inside unless an account URL was given; drive does so only when
    // --embedded was asked for. Drive with neither option leaves both embedded false and
    // accountUrl empty.
    o.embedded = embeddedAsked || (forPlay && o.accountUrl.empty());
    return parsed;
}

std::string versionText() { return std::string("kav ") + KAV_PROGRAM_VERSION + "\n"; }

namespace {

// The part of the help that play and drive share; faceUsageText adds each face's own options after
// it. An option added to parseHostOptions for both faces belongs here, while the server face has a
// separate list.
const char* const kHostOptions =
    "  --data DIR           the user's data folder: the remembered account, settings and, with the\n"
    "                       servers inside, their database (default $XDG_DATA_HOME/kav, else\n"
    "                       ~/.local/share/kav); delete it to start afresh\n"
    "  --assets DIR         the compiled content (default $KAV_ASSETS, else the build's assets)\n"
    "  --account-url URL    the account server to play against (http:// or https://)\n"
    "  --embedded           start the stand-in servers inside the process\n"
    "  --channel ID         the distribution channel the host reports (default desktop)\n"
    "  --host-version N     the installed version the host reports (default 1; --version N too)\n"
    "  --location A,B       the two location texts the host reports (default 0.0,0.0)\n"
    "  --short-tournaments  the servers inside play each martial tournament in five minutes\n"
    "  --log-level LEVEL    what the log shows on standard error: debug, error (default) or none\n"
    "  --version            print the program's version\n"
    "  --help               this text\n";

} // namespace

std::string faceUsageText(const std::string& face) {
    if (face == "play") {
        // The std::string is needed for the + that follows: two string literals or char pointers
        // cannot be added.
        return std::string(
                   "usage: kav play [options]\n"
                   "The game in a window. The mouse is the finger, Escape (and Backspace outside a text\n"
                   "box) the Back key; typing goes to the focused text box. The stand-in servers run\n"
                   "inside unless --account-url is given.\n"
                   "options:\n") +
               kHostOptions +
               "  --record FILE        write the session to FILE (JSON lines) for `kav drive --replay`\n";
    }
    if (face == "drive") {
        return std::string(
                   "usage: kav drive [options]\n"
                   "The game without a window on a virtual clock: one JSON command a line on standard\n"
                   "input, one JSON answer line each on standard output. Without --account-url the\n"
                   "servers are elsewhere only if --embedded is left out.\n"
                   "options:\n") +
               kHostOptions +
               "  --replay FILE        replay a session recorded by `kav play --record` on the virtual\n"
               "                       clock with its recorded answers, then read commands as usual\n"
               "  --live               with --replay: talk to the servers (--embedded or --account-url)\n"
               "                       instead of the recorded answers\n";
    }
    if (face == "server") {
        return "usage: kav server [options]\n"
               "The stand-in account, game and support servers alone, until interrupted (Ctrl-C or\n"
               "SIGTERM). The first line printed is the account URL clients take (kav play\n"
               "--account-url URL).\n"
               "options:\n"
               "  --data DIR           the servers' data folder (default $XDG_DATA_HOME/kav/server, else\n"
               "                       ~/.local/share/kav/server); delete it to start afresh\n"
               "  --host ADDRESS       the address to listen on (default 127.0.0.1)\n"
               "  --account-port N     the account server's port (0 or absent: a free port)\n"
               "  --game-port N        the game server's port (0 or absent: a free port)\n"
               "  --support-port N     the support server's port (0 or absent: a free port)\n"
               "  --newest-version N   the newest client version the update check announces\n"
               "  --short-tournaments  play each martial tournament in five minutes\n"
               "  --log-level LEVEL    what the log shows on standard error: debug, error (default) or none\n"
               "  --version            print the program's version\n"
               "  --help               this text\n";
    }
    return usageText();
}

std::string usageText() {
    return "usage: kav play   [options]   play in a window (stand-in servers run inside unless --account-url)\n"
           "       kav drive  [options]   headless; JSON commands on standard input, one answer line each\n"
           "       kav server [options]   the stand-in servers alone; prints the account URL first\n"
           "       kav --version          the program's version\n"
           "Each face lists its options with --help (kav play --help).\n";
}

} // namespace kav::desktop
