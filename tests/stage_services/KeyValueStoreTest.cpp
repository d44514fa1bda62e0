// The key/value store: values survive a reload, a write cut short keeps the old file, damaged
// files load as much as they can.
#include "stage/services/KeyValueStore.h"

#include "stage/base/Log.h"
#include "stage/services/AtomicFile.h"
#include "support/KillPoints.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace {

using stage::KeyValueStore;

// Writes with one store and reads back with another, so the values checked come from the file and
// not from memory. A setter saves at once by writing a temp file and renaming it over the old one;
// apply() does so once for several keys. The tests interrupt that replacement through a hook, a
// blocked path and kill points, and feed damaged bytes to the loader. The log sink and the hooks
// are process-wide, so they are cleared after use.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { stage::setLogToStderr(false); }
    void TearDown() override {
        // A sink or hook may refer to a test's locals, so none may outlive the test.
        stage::setLogSink(nullptr);
        stage::setReplaceStepHookForTesting(nullptr);
        stage::setLogToStderr(true);
    }
    // The file sits in a folder that does not exist yet: the store makes it.
    std::string storePath() const { return folder_.file("data/settings/UserDefault.kv"); }

    TempFolder folder_{"stage-services"};
};

TEST_F(KeyValueStoreTest, EveryValueSurvivesAReload) {
    const std::string awkward[] = {
        "",
        "plain",
        "a=b==c",
        "line one\nline two\r\n",
        "back\\slash \\n not a newline",
        std::string("nul\0byte", 8),
        "\x01\x1f\x7f\t",
        "\xe5\xbc\xa0\xe4\xb8\x89 \xff\xfe", // UTF-8 name and stray high bytes
        "# looks like a comment",
    };
    {
        KeyValueStore store;
        store.open(storePath());
        for (size_t i = 0; i < std::size(awkward); ++i) {
            store.setString("s" + std::to_string(i), awkward[i]);
            // Keys need the same escaping as values: here they hold "=", line breaks, a zero byte
            // and a leading "#", any of which could break up a line.
            store.setString(awkward[i] + "=key", awkward[i]); // the same bytes as keys
        }
        store.setBool("isNewbie", true);
        store.setBool("off", false);
        store.setInt("min", INT_MIN);
        store.setInt("max", INT_MAX);
        store.setInt("gone", 5);
        store.remove("gone");
    }
    KeyValueStore reloaded;
    reloaded.open(storePath());
    for (size_t i = 0; i < std::size(awkward); ++i) {
        EXPECT_EQ(reloaded.getString("s" + std::to_string(i)), awkward[i]) << i;
        EXPECT_EQ(reloaded.getString(awkward[i] + "=key"), awkward[i]) << i;
    }
    EXPECT_TRUE(reloaded.getBool("isNewbie"));
    EXPECT_TRUE(reloaded.has("off"));
    // The fallback is true, so a false answer proves the stored value was read and not replaced by
    // the default.
    EXPECT_FALSE(reloaded.getBool("off", true));
    EXPECT_EQ(reloaded.getInt("min"), INT_MIN);
    EXPECT_EQ(reloaded.getInt("max"), INT_MAX);
    EXPECT_FALSE(reloaded.has("gone"));
    // Nine texts stored twice make 18, plus isNewbie, off, min and max: 22. The removed key is not
    // counted.
    EXPECT_EQ(reloaded.entries().size(), 2 * std::size(awkward) + 4);

    // A getter of another type, or a missing key, gives the fallback.
    EXPECT_EQ(reloaded.getInt("isNewbie", 7), 7);
    EXPECT_EQ(reloaded.getString("max", "none"), "none");
    EXPECT_EQ(reloaded.getInt("missing", -1), -1);

    // Readable: one line per entry, typed.
    std::string text = TempFolder::read(storePath());
    // The line breaks on both sides make the search match a whole line, not part of another entry.
    EXPECT_NE(text.find("\nb isNewbie=true\n"), std::string::npos);
    EXPECT_NE(text.find("\ni max=2147483647\n"), std::string::npos);
    // The file holds a backslash and a letter for each line break, which keeps the entry on one
    // line.
    EXPECT_NE(text.find("\ns s3=line one\\nline two\\r\\n\n"), std::string::npos);

    // The store may hold a protected password: only the owner reads it.
    struct stat info {};
    ASSERT_EQ(::stat(storePath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeyValueStoreTest, AWriteCutShortBeforeTheRenameKeepsTheOldFile) {
    KeyValueStore store;
    store.open(storePath());
    store.setString("username", "alice");
    // Read while the store is still open, which shows that the setter has already saved.
    const std::string before = TempFolder::read(storePath());

    // The process "dies" after writing the temp file: the hook stops the replacement there.
    std::string tempSeen;
    stage::setBeforeRenameHookForTesting([&](const std::string& temp) {
        tempSeen = temp;
        // False stops the replacement before the rename, so both saves below leave the old file in
        // place.
        return false;
    });
    store.setString("username", "bob");
    store.setInt("userSex", 1);
    stage::setBeforeRenameHookForTesting(nullptr);

    EXPECT_EQ(TempFolder::read(storePath()), before);
    ASSERT_FALSE(tempSeen.empty());
    // The store keeps "bob" in memory after the stopped save, so the temp file of either save
    // contains it.
    EXPECT_NE(TempFolder::read(tempSeen).find("bob"), std::string::npos); // the stray temp is left

    KeyValueStore afterCrash;
    afterCrash.open(storePath());
    EXPECT_EQ(afterCrash.getString("username"), "alice");
    EXPECT_FALSE(afterCrash.has("userSex"));

    // The next save replaces the stray temp file and the store.
    afterCrash.setString("username", "carol");
    KeyValueStore again;
    again.open(storePath());
    EXPECT_EQ(again.getString("username"), "carol");
}

TEST_F(KeyValueStoreTest, DamagedFilesLoadWhatParses) {
    // A bad line is dropped alone and the rest still loads. In "bad integers", 12x has trailing
    // text, 99999999999 does not fit an int, and +3 and the empty value are refused, so only -8
    // stays. A last line without a line break counts ("hel"), unless it ends in the middle of an
    // escape.
    struct Case {
        const char* what;
        std::string bytes;
        std::map<std::string, KeyValueStore::Value> expected;
    } cases[] = {
        {"empty", "", {}},
        {"binary junk", std::string("\x00\xff\x13\n\n=\\", 7), {}},
        {"cut in the middle of a line", "i a=1\ns b=hel", {{"a", 1}, {"b", std::string("hel")}}},
        {"cut inside an escape", "i a=1\ns b=x\\", {{"a", 1}}},
        {"unknown escape", "s a=\\q\ni b=2\n", {{"b", 2}}},
        {"short hex escape", "s a=\\x4\ns b=\\x41\n", {{"b", std::string("A")}}},
        {"unknown type", "x a=1\nb c=true\n", {{"c", true}}},
        {"bad integers", "i a=12x\ni b=99999999999\ni c=+3\ni d=\ni e=-8\n", {{"e", -8}}},
        {"bad booleans", "b a=1\nb b=TRUE\nb c=false\n", {{"c", false}}},
        {"no separator", "s abc\ns\ni=\ns d=ok\n", {{"d", std::string("ok")}}},
        {"last of equal keys wins", "i a=1\ns a=two\n", {{"a", std::string("two")}}},
        {"comments and blank lines", "# note\n\n\ni a=3\n", {{"a", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked on the bytes first, then through a real file, so a failure shows whether parsing
        // or reading is at fault.
        EXPECT_EQ(KeyValueStore::parse(c.bytes), c.expected);

        TempFolder::write(folder_.file("damaged.kv"), c.bytes);
        KeyValueStore store;
        store.open(folder_.file("damaged.kv"));
        EXPECT_EQ(store.entries(), c.expected);
    }

    KeyValueStore missing;
    // Neither the file nor its folder exists; that is an empty store, not an error.
    missing.open(folder_.file("never/written.kv"));
    EXPECT_TRUE(missing.entries().empty());
}

TEST_F(KeyValueStoreTest, AFailedSaveIsLoggedWithoutTheValues) {
    std::vector<std::string> lines;
    stage::setLogSink(
        [&](stage::LogPriority, std::string_view, std::string_view message) { lines.emplace_back(message); });
    // A folder where the file should be: the rename cannot replace it.
    std::filesystem::create_directories(folder_.file("blocked.kv/inner"));
    KeyValueStore store;
    // Opening a folder as the store logs nothing: the single line expected below comes from the
    // save.
    store.open(folder_.file("blocked.kv"));
    store.setString("userpassword", "protected-form");
    stage::setLogSink(nullptr);

    EXPECT_EQ(store.getString("userpassword"), "protected-form"); // still usable in memory
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not saved"), std::string::npos);
    EXPECT_EQ(lines[0].find("protected-form"), std::string::npos);
    // A save that fails cleans up its temp file, unlike one cut short by a kill, which leaves it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("blocked.kv.tmp")));
}

TEST_F(KeyValueStoreTest, KeysAppliedTogetherAreAllOldOrAllNewAfterAKillAtAnyPoint) {
    using Change = KeyValueStore::Change;
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::string newName, newPassword; // "" for the password: removed
    } cases[] = {
        {"both replaced",
         {{"username", std::string("bob")}, {"userpassword", std::string("sealed-b")}},
         "bob",
         "sealed-b"},
        {"name replaced, password removed",
         {{"username", std::string("bob")}, {"userpassword", std::nullopt}},
         "bob",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collected over all kill points of a case. Each check accepts the old or the new pair, so
        // without these flags a run that only ever saw one of them would pass.
        bool sawOld = false, sawNew = false;
        const int points = killpoints::ForEveryKillPoint(
            [&] {
                // Both files go, so each kill starts from the same old state and not from what the
                // last one left.
                std::filesystem::remove(storePath());
                std::filesystem::remove(storePath() + ".tmp");
                KeyValueStore before;
                before.open(storePath());
                before.apply(
                    {{"username", std::string("alice")}, {"userpassword", std::string("sealed-a")}, {"userSex", 2}});
            },
            [&] {
                KeyValueStore store;
                // Opened inside the interrupted step, so the change is made on top of what the
                // file holds.
                store.open(storePath());
                store.apply(c.changes);
            },
            [&](const killpoints::Point& point) {
                SCOPED_TRACE(point.what);
                KeyValueStore next; // the next start of the program
                next.open(storePath());
                const std::string name = next.getString("username");
                const std::string password = next.getString("userpassword");
                const bool old = name == "alice" && password == "sealed-a";
                // getString() gives "" for a missing key and for an empty value alike, so has()
                // tells them apart. With "sealed-b" the key must exist; with an empty newPassword
                // it must be gone.
                const bool fresh = name == c.newName && password == c.newPassword &&
                                   next.has("userpassword") == !c.newPassword.empty();
                // A mixed pair, such as bob with sealed-a, matches neither state and fails here.
                EXPECT_TRUE(old || fresh) << "name " << name << ", password " << password;
                EXPECT_EQ(next.getInt("userSex"), 2) << "a key left out of the change is kept";
                sawOld = sawOld || old;
                sawNew = sawNew || fresh;
            });
        EXPECT_TRUE(sawOld && sawNew) << "kills fell before and after the replacement";
        // A floor on the count, so the test cannot pass because hardly any kill points were tried.
        EXPECT_GT(points, 50) << "every byte of the temp file was a kill point";
        // After the last round the file must hold the new name, so the change does complete in the
        // end.
        KeyValueStore done;
        done.open(storePath());
        EXPECT_EQ(done.getString("username"), c.newName);
    }
}

} // namespace
