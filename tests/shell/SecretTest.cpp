// Sealing the remembered password under a key file, and the stored form in the key/value store.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "shell/secret/StoredPassword.h"
#include "stage/crypto/SecretStore.h"
#include "stage/services/KeyValueStore.h"
#include "support/KillPoints.h"

// Checks that a password sealed under a 32-byte key file opens again, and that its plain form
// reaches neither the log nor the disk. Tests of the sealing itself build a KeyFileSecretStore
// directly on a path in the scratch folder. Those of StoredPassword first install one through
// SecretStore::setShared, because saving and loading depend on it. The shared store outlives a
// test object, so TearDown takes it out before the base fixture deletes the folder that holds its
// key.
class SecretTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        keyPath = scratch() + "/keys/secret.key";
    }
    void TearDown() override {
        stage::SecretStore::setShared(nullptr);
        ShellTest::TearDown();
    }
    std::string keyPath;
};

TEST_F(SecretTest, SealedTextOpensBackAndDiffersEveryTime) {
    stage::KeyFileSecretStore store(keyPath);
    // The embedded zero needs the explicit length 3: built from the bare literal, the string would
    // end after "a".
    const std::string passwords[] = {"", "hunter2", "密码很长的一个密码", std::string("a\0b", 3),
                                     std::string(300, 'p')};
    for (const std::string& password : passwords) {
        auto sealed = store.seal(password);
        ASSERT_TRUE(sealed);
        // Searching for an empty string succeeds at position 0, so the empty password would fail
        // here whatever the sealed text held. It looks for the byte 0x01 instead.
        EXPECT_EQ(sealed->find(password.empty() ? "\x01" : password), std::string::npos);
        EXPECT_NE(store.seal(password), sealed) << "a fresh nonce every time";
        EXPECT_EQ(store.open(*sealed), password);
    }
}

TEST_F(SecretTest, TheKeyFileIsPrivateAndSharedBetweenStores) {
    stage::KeyFileSecretStore first(keyPath);
    auto sealed = first.seal("hunter2");
    ASSERT_TRUE(sealed);
    struct stat info {};
    ASSERT_EQ(::stat(keyPath.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    EXPECT_FALSE(std::filesystem::exists(keyPath + ".tmp"));

    stage::KeyFileSecretStore second(keyPath);
    EXPECT_EQ(second.open(*sealed), "hunter2") << "a later run uses the same key";
}

TEST_F(SecretTest, OpeningFailsForAlteredTextOrAnotherKey) {
    stage::KeyFileSecretStore store(keyPath);
    std::string sealed = *store.seal("hunter2");
    stage::KeyFileSecretStore other(scratch() + "/other.key");

    std::string flipped = sealed;
    // A fixed replacement could equal the letter already there and change nothing. Choosing B for
    // an A, and A for anything else, alters the text every time.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string bad[] = {flipped, sealed.substr(0, sealed.size() - 4), "hunter2", "sb1:", "sb1:!!!!", ""};
    for (const std::string& text : bad) EXPECT_FALSE(store.open(text)) << text;
    EXPECT_FALSE(other.open(sealed));
}

TEST_F(SecretTest, ADamagedKeyFileIsReplacedSoSecretsCanBeKeptAgain) {
    // An ofstream creates no folders. Without this step the damaged file would not exist and the
    // test would only cover the making of a first key.
    std::filesystem::create_directories(std::filesystem::path(keyPath).parent_path());
    std::ofstream(keyPath) << "short";
    stage::KeyFileSecretStore store(keyPath);
    auto sealed = store.seal("hunter2");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(store.open(*sealed), "hunter2");
    EXPECT_EQ(std::filesystem::file_size(keyPath), 32u);
}

TEST_F(SecretTest, StoredPasswordIsSealedAndNeverLogged) {
    stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(keyPath));
    ASSERT_TRUE(StoredPassword::save("hunter2"));
    std::string stored = stage::KeyValueStore::instance().getString("userpassword");
    EXPECT_NE(stored, "hunter2");
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(StoredPassword::load(), "hunter2");
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        // The sealed form must stay out of the log too. This relies on the check above that it is
        // not empty, since an empty string is found in every line.
        EXPECT_EQ(line.find(stored), std::string::npos) << line;
    }
    // The file on disk holds only the sealed form.
    std::ifstream file(stage::KeyValueStore::instance().path());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string disk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(disk.find("hunter2"), std::string::npos);
}

TEST_F(SecretTest, WithoutSealingNoPasswordIsStored) {
    stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(keyPath));
    ASSERT_TRUE(StoredPassword::save("hunter2"));
    // The sealed value stays in the key/value store, but nothing can open it now, so load gives no
    // password.
    stage::SecretStore::setShared(nullptr);
    EXPECT_FALSE(StoredPassword::load());
    EXPECT_FALSE(StoredPassword::save("hunter3"));
    EXPECT_FALSE(stage::KeyValueStore::instance().has("userpassword")) << "the old sealed one is removed too";
    EXPECT_FALSE(StoredPassword::protect("x"));
}

TEST_F(SecretTest, ARememberedAccountIsOldOrNewAfterAKillAtAnyPoint) {
    stage::SecretStore::setShared(std::make_shared<stage::KeyFileSecretStore>(keyPath));
    stage::KeyValueStore& store = stage::KeyValueStore::instance();
    const std::string path = store.path();
    bool sawOld = false, sawNew = false;
    killpoints::ForEveryKillPoint(
        [&] {
            // Both files go before the store is opened, so that no round starts from what an
            // interrupted write left behind.
            std::filesystem::remove(path);
            std::filesystem::remove(path + ".tmp");
            store.open(path);
            ASSERT_TRUE(StoredPassword::rememberAccount("alice", "pw-alice"));
        },
        [&] {
            store.open(path);
            StoredPassword::rememberAccount("bob", "pw-bob");
        },
        [&](const killpoints::Point& point) {
            SCOPED_TRACE(point.what);
            store.open(path); // the next start
            const std::string name = store.getString(StoredPassword::kUserNameKey);
            // A missing password becomes "(none)", so a name without one matches neither pair and
            // is readable in the failure message.
            const std::string password = StoredPassword::load().value_or("(none)");
            const bool old = name == "alice" && password == "pw-alice";
            const bool fresh = name == "bob" && password == "pw-bob";
            // Name and password must change together: "alice" with "pw-bob" matches neither pair
            // and fails.
            EXPECT_TRUE(old || fresh) << name << " with " << password;
            sawOld = sawOld || old;
            sawNew = sawNew || fresh;
        });
    // Seeing just one outcome would mean that the kills all fell on the same side of the
    // replacement.
    EXPECT_TRUE(sawOld && sawNew);
    store.open(path);
    EXPECT_EQ(store.getString(StoredPassword::kUserNameKey), "bob");
    EXPECT_EQ(StoredPassword::load(), "pw-bob");
}

TEST_F(SecretTest, Base64RoundTripsAnyBytes) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Base64 works on groups of three bytes, so lengths 0 to 3 cover no input and each possible
    // remainder; 256 covers every byte value.
    for (size_t n : {0u, 1u, 2u, 3u, 256u})
        EXPECT_EQ(stage::base64ToBytes(stage::bytesToBase64(all.substr(0, n))), all.substr(0, n));
    EXPECT_FALSE(stage::base64ToBytes("@@@"));
}
