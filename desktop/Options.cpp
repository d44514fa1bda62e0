// Reading the options of `kav play` and `kav drive`.
#include "desktop/Options.h"

#include <charconv>
#include <cstdlib>

#ifndef KAV_ASSET_DIR
#define KAV_ASSET_DIR "assets"
#endif

namespace kav::desktop {
namespace {

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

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
            if (hasInlineValue) { parsed.error = "--short-tournaments takes no value"; return parsed; }
            o.shortTournaments = true;
        } else if (name == "--embedded") {
            if (hasInlineValue) { parsed.error = "--embedded takes no value"; return parsed; }
            embeddedAsked = true;
        } else if (name == "--data" || name == "--assets" || name == "--account-url" || name == "--channel" ||
                   name == "--version" || name == "--location") {
            if (!takeValue()) return parsed;
            if (name == "--data") {
                if (value.empty()) { parsed.error = "--data needs a folder"; return parsed; }
                o.dataDir = value;
            } else if (name == "--assets") {
                if (value.empty()) { parsed.error = "--assets needs a folder"; return parsed; }
                o.assetDir = value;
            } else if (name == "--account-url") {
                if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                    parsed.error = "--account-url must be an http:// or https:// address, not '" + value + "'";
                    return parsed;
                }
                o.accountUrl = value;
            } else if (name == "--channel") {
                o.channel = value;
            } else if (name == "--version") {
                if (!parseInt(value, o.version)) {
                    parsed.error = "--version needs a whole number, not '" + value + "'";
                    return parsed;
                }
            } else {
                size_t comma = value.find(',');
                if (comma == std::string::npos) {
                    parsed.error = "--location needs two values separated by a comma (FIRST,SECOND)";
                    return parsed;
                }
                o.locationFirst = value.substr(0, comma);
                o.locationSecond = value.substr(comma + 1);
            }
        } else {
            parsed.error = "unknown option '" + args[i] + "'";
            return parsed;
        }
    }

    if (embeddedAsked && !o.accountUrl.empty()) {
        parsed.error = "--embedded and --account-url exclude each other";
        return parsed;
    }
    o.embedded = embeddedAsked || (forPlay && o.accountUrl.empty());
    return parsed;
}

std::string usageText() {
    return "usage: kav play  [options]   play in a window (stand-in servers run inside unless --account-url)\n"
           "       kav drive [options]   headless; JSON commands on standard input, one answer line each\n"
           "       kav server [--data DIR] [--host ADDR] [--account-port N] [--game-port N] [--support-port N]\n"
           "                             the stand-in servers alone; prints the account URL first\n"
           "options of play and drive:\n"
           "  --data DIR          the user's data folder (default $XDG_DATA_HOME/kav or ~/.local/share/kav)\n"
           "  --assets DIR        the asset folder (default $KAV_ASSETS, else the build's assets)\n"
           "  --account-url URL   the account server to play against\n"
           "  --channel ID        the distribution channel the host reports (default desktop)\n"
           "  --version N         the installed version the host reports (default 1)\n"
           "  --location A,B      the two location texts the host reports (default 0.0,0.0)\n"
           "  --embedded          start the stand-in servers inside the process (always for play\n"
           "                      unless --account-url is given)\n"
           "  --short-tournaments the embedded servers play each martial tournament in five minutes\n";
}

} // namespace kav::desktop
