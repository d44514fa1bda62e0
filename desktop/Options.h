// The command line of `kav play` and `kav drive`: where the user's data and the assets are, which
// account server to use, and what the desktop host reports as channel, version and location.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::desktop {

struct HostOptions {
    std::string dataDir;    // the user's data folder (store, embedded servers' database)
    std::string assetDir;   // the asset folder the game reads
    std::string accountUrl; // the account server's full address; empty with embedded servers
    std::string channel = "desktop";
    int version = 1;                   // the installed version the host reports
    std::string locationFirst = "0.0"; // what the host answers to a location request
    std::string locationSecond = "0.0";
    bool embedded = false;         // start the stand-in servers inside the process
    bool shortTournaments = false; // the embedded servers play each tournament in five minutes
    bool dataGiven = false;        // --data was on the command line
    std::optional<uint64_t> seed;  // the random source's seed; a fresh one when none
    std::string recordPath;        // play: --record FILE
    std::string replayPath;        // drive: --replay FILE
    bool live = false;             // drive: --live (the replay talks to servers instead of its answers)
};

// The result of reading the options: the options, or a message saying what is wrong.
struct ParsedOptions {
    HostOptions options;
    std::string error;    // empty when the command line is good
    bool help = false;    // --help was asked for
    bool version = false; // --version without a number: print the program's version
};

// Reads the options that follow the face name. `forPlay` makes embedded servers the default unless
// --account-url is given. Defaults come from the environment (see defaultDataDir, defaultAssetDir).
ParsedOptions parseHostOptions(const std::vector<std::string>& args, bool forPlay);

// $XDG_DATA_HOME/kav, else ~/.local/share/kav, else ./kav-data.
std::string defaultDataDir();
// $KAV_ASSETS, else the asset folder the build wrote.
std::string defaultAssetDir();

// The program's version ("kav 1.2.0").
std::string versionText();

// The usage text of the whole program (an overview of the faces and the common options).
std::string usageText();
// The usage text of one face: "play", "drive" or "server" (the whole program's for any other).
std::string faceUsageText(const std::string& face);

} // namespace kav::desktop
