// The command line of play and drive: defaults, every option, and clear refusals.
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/LogLevel.h"
#include "desktop/Options.h"

using kav::desktop::parseHostOptions;

namespace {

// Feeds literal argument lists to the command-line parsers and checks the options that come out,
// or a fragment of the error text. A parse returns options and error together, and an empty error
// means success; its second argument is true for play and false for drive. Tests whose defaults
// depend on the environment hold guards that change a variable for one scope and put the former
// state back afterwards. Most tests are tables of cases walked by one loop, so a new rule usually
// needs just a new row.
struct EnvGuard {
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not survive a setenv. had_ tells a variable that was unset from one that was set to an
        // empty string.
        if (old) old_ = old, had_ = true;
        // A null value means the variable is to be absent during the scope, which is not the same
        // as empty.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards on the same variable may nest: locals are destroyed in reverse order, so the inner
    // one first restores the outer one's value and the outer one then restores the original.
    ~EnvGuard() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(HostOptions, DefaultsComeFromTheEnvironment) {
    EnvGuard xdg("XDG_DATA_HOME", "/tmp/xdg-here");
    EnvGuard assets("KAV_ASSETS", "/tmp/assets-here");
    auto parsed = parseHostOptions({}, false);
    ASSERT_EQ(parsed.error, "");
    // The data folder is XDG_DATA_HOME with "/kav" appended, whereas KAV_ASSETS is taken as it
    // stands.
    EXPECT_EQ(parsed.options.dataDir, "/tmp/xdg-here/kav");
    EXPECT_EQ(parsed.options.assetDir, "/tmp/assets-here");
    EXPECT_FALSE(parsed.options.embedded);
    EXPECT_EQ(parsed.options.channel, "desktop");

    // Stacked on the guard above for the same variable: with it gone, the default falls back to
    // .local/share/kav under HOME.
    EnvGuard noXdg("XDG_DATA_HOME", nullptr);
    EnvGuard home("HOME", "/home/someone");
    EXPECT_EQ(parseHostOptions({}, false).options.dataDir, "/home/someone/.local/share/kav");
}

TEST(HostOptions, EveryOptionIsRead) {
    // Mixes both spellings, "--data /d" and "--assets=/a". The value -3 starts with a dash and
    // must still be read as the version, not as another option.
    auto parsed = parseHostOptions({"--data", "/d", "--assets=/a", "--account-url", "http://h:1/p", "--channel", "c9",
                                    "--version", "-3", "--location", "12.5,x,y"},
                                   true);
    ASSERT_EQ(parsed.error, "");
    const auto& o = parsed.options;
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.assetDir, "/a");
    EXPECT_EQ(o.accountUrl, "http://h:1/p");
    EXPECT_EQ(o.channel, "c9");
    EXPECT_EQ(o.version, -3);
    // The location is split at its first comma only, so "12.5,x,y" gives "12.5" and "x,y"; neither
    // half has to be a number.
    EXPECT_EQ(o.locationFirst, "12.5");
    EXPECT_EQ(o.locationSecond, "x,y");
    // An address elsewhere means no servers inside, even for play.
    EXPECT_FALSE(o.embedded);
}

// Without an address, play has its servers inside by default, while drive has them only when
// asked.
TEST(HostOptions, EmbeddedServers) {
    struct Case {
        std::vector<std::string> args;
        bool forPlay;
        bool embedded;
    };
    const Case cases[] = {
        {{}, true, true},
        {{}, false, false},
        {{"--embedded"}, false, true},
        {{"--embedded"}, true, true},
    };
    for (const Case& c : cases) {
        auto parsed = parseHostOptions(c.args, c.forPlay);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.embedded, c.embedded) << "play=" << c.forPlay << " args=" << c.args.size();
    }
}

// All rows are parsed as drive. "99999999999" consists of digits only but does not fit a 32-bit
// int, so it is refused with the same words as "7x".
TEST(HostOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    const Case cases[] = {
        {{"--data"}, "--data needs a value"},
        {{"--data="}, "--data needs a folder"},
        {{"--version", "7x"}, "whole number"},
        {{"--version", "99999999999"}, "whole number"},
        {{"--account-url", "ftp://x"}, "http:// or https://"},
        {{"--account-url", "http://x", "--embedded"}, "exclude each other"},
        {{"--location", "nocomma"}, "comma"},
        {{"--embedded=yes"}, "takes no value"},
        {{"--host-version", "v2"}, "--host-version needs a whole number"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unknown option 'stray'"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay="}, "--replay needs a file"},
        {{"--live"}, "--live goes with --replay"},
        {{"--record", "f"}, "unknown option '--record'"}, // the window records, the driver replays
    };
    for (const Case& c : cases) {
        auto parsed = parseHostOptions(c.args, false);
        // A line that is wrongly accepted fails here too, since its empty error contains none of
        // the fragments.
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << "got: " << parsed.error;
    }
}

TEST(HostOptions, RecordingBelongsToPlayAndReplayToDrive) {
    auto play = parseHostOptions({"--record", "/tmp/s.jsonl"}, true);
    EXPECT_EQ(play.error, "");
    EXPECT_EQ(play.options.recordPath, "/tmp/s.jsonl");
    // An option of the other face is reported as unknown, just like a misspelt one.
    EXPECT_NE(parseHostOptions({"--replay", "x"}, true).error.find("unknown option"), std::string::npos);

    auto drive = parseHostOptions({"--replay=/tmp/s.jsonl", "--live", "--embedded"}, false);
    EXPECT_EQ(drive.error, "");
    EXPECT_EQ(drive.options.replayPath, "/tmp/s.jsonl");
    EXPECT_TRUE(drive.options.live);
    // dataGiven records whether --data was on the command line, which dataDir alone cannot tell
    // because it also carries the default.
    EXPECT_FALSE(drive.options.dataGiven);
    EXPECT_TRUE(parseHostOptions({"--data", "/d"}, false).options.dataGiven);
}

// Alone (last, or before another option) --version asks for the program's version; with a value it
// is still the installed version the host reports, as scripts pass it.
TEST(HostOptions, VersionAloneAsksForTheProgramsVersion) {
    struct Case {
        std::vector<std::string> args;
        bool asksVersion;
        // Stays at the default of 1 in the rows where --version has no value.
        int hostVersion;
    };
    const Case cases[] = {
        {{"--version"}, true, 1},
        {{"--version", "--data", "/d"}, true, 1},
        {{"--data", "/d", "--version"}, true, 1},
        {{"--version", "7"}, false, 7},
        {{"--version=8"}, false, 8},
        {{"--host-version", "9"}, false, 9},
    };
    for (const Case& c : cases) {
        auto parsed = parseHostOptions(c.args, false);
        ASSERT_EQ(parsed.error, "") << c.args[0];
        EXPECT_EQ(parsed.version, c.asksVersion) << c.args.size() << " " << c.args[0];
        EXPECT_EQ(parsed.options.version, c.hostVersion) << c.args[0];
    }
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with".
    EXPECT_EQ(kav::desktop::versionText().rfind("kav ", 0), 0u);
}

// Each face's help names every option that face reads.
TEST(HostOptions, EachFacesHelpListsItsOptions) {
    // Each list is a minimum: the help may name further options without failing the test.
    const std::pair<const char*, std::vector<const char*>> faces[] = {
        {"play",
         {"--data", "--assets", "--account-url", "--embedded", "--channel", "--host-version", "--location",
          "--log-level", "--version", "--help"}},
        {"drive", {"--data", "--assets", "--account-url", "--embedded", "--log-level"}},
        {"server",
         {"--data", "--host", "--account-port", "--game-port", "--support-port", "--newest-version", "--log-level"}},
    };
    for (const auto& [face, options] : faces) {
        std::string help = kav::desktop::faceUsageText(face);
        EXPECT_EQ(help.rfind(std::string("usage: kav ") + face, 0), 0u) << help;
        for (const char* option : options) EXPECT_NE(help.find(option), std::string::npos) << face << " " << option;
    }
}

// takeLogLevel edits the list in place: it removes its own option with the value and leaves the
// rest in order for the next parser. Given twice, the later one wins and both go, so none followed
// by error ends as Error with an empty list.
TEST(LogLevelOption, IsTakenOutOfTheArgumentsWhereverItStands) {
    using kav::desktop::LogLevel;
    struct Case {
        std::vector<std::string> args;
        bool ok;
        LogLevel level;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {{"--data", "/d"}, true, LogLevel::Error, {"--data", "/d"}},
        {{"--log-level", "debug", "--data", "/d"}, true, LogLevel::Debug, {"--data", "/d"}},
        {{"--data", "/d", "--log-level=none"}, true, LogLevel::None, {"--data", "/d"}},
        {{"--log-level", "none", "--log-level", "error"}, true, LogLevel::Error, {}},
        {{"--log-level"}, false, LogLevel::Error, {}},
        {{"--log-level", "loud"}, false, LogLevel::Error, {}},
    };
    for (const Case& c : cases) {
        // A copy, because the call changes the list and the table is const.
        std::vector<std::string> args = c.args;
        LogLevel level = LogLevel::Error;
        std::string error;
        EXPECT_EQ(kav::desktop::takeLogLevel(args, level, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("--log-level"), std::string::npos);
            // After a refusal only the message is checked; the level and rest columns of those
            // rows are not compared.
            continue;
        }
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(args, c.rest);
    }
}

} // namespace
