// Asset access: names stay inside the asset folder, whole files are read as bytes.
#include "stage/services/FileUtils.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Points the shared FileUtils at a temporary asset folder and checks which names resolve and which
// bytes come back. A real file lies just outside that folder, so a refused climb is due to the
// name and not to a missing file. The previous root is restored after each test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = stage::FileUtils::instance().assetRoot();
        std::filesystem::create_directories(folder_.file("assets/Sound"));
        // The length 7 is needed because the zero byte would otherwise end the text after four
        // letters.
        TempFolder::write(folder_.file("assets/Sound/a.ogg"), std::string("OggS\0\x01\xff", 7));
        TempFolder::write(folder_.file("outside.txt"), "secret");
        stage::FileUtils::instance().setAssetRoot(folder_.file("assets"));
    }
    void TearDown() override { stage::FileUtils::instance().setAssetRoot(savedRoot_); }

    TempFolder folder_{"stage-services"};
    std::string savedRoot_;
};

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheRootAreRefused) {
    struct Case {
        // A std::string can hold a zero byte: the last name is 11 + 1 + 8 = 20 bytes, and must not
        // pass as its harmless first part.
        std::string name;
        bool inside;
    } cases[] = {
        {"Sound/a.ogg", true},
        {"./Sound/a.ogg", true},
        {"Sound/..a.ogg", true}, // dots inside a name are fine
        {"../outside.txt", false},
        {"Sound/../../outside.txt", false},
        {"Sound/..", false},
        {"..", false},
        {"/etc/passwd", false},
        {"", false},
        {std::string("Sound/a.ogg\0/../../x", 20), false},
    };
    auto& files = stage::FileUtils::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string full = files.fullPath(c.name);
        if (c.inside) {
            // An accepted name is appended as it stands; even a leading "./" is kept.
            EXPECT_EQ(full, folder_.file("assets/") + c.name);
        } else {
            EXPECT_EQ(full, "");
            EXPECT_FALSE(files.readAsset(c.name).has_value());
            EXPECT_FALSE(files.assetExists(c.name));
        }
    }
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndNothingElse) {
    auto& files = stage::FileUtils::instance();
    auto bytes = files.readAsset("Sound/a.ogg");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string("OggS\0\x01\xff", 7));
    EXPECT_TRUE(files.assetExists("Sound/a.ogg"));

    EXPECT_FALSE(files.readAsset("Sound/missing.ogg").has_value());
    EXPECT_FALSE(files.readAsset("Sound").has_value()); // a folder is not an asset
    EXPECT_FALSE(files.assetExists("Sound"));

    // A root that already ends in a slash must not give a double one.
    files.setAssetRoot(folder_.file("assets") + "/");
    EXPECT_EQ(files.fullPath("Sound/a.ogg"), folder_.file("assets/Sound/a.ogg"));
}

} // namespace
