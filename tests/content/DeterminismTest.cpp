// Generating the content again from the same sources gives the same bytes as the build did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ContentPaths.h"
#include "common/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// Runs the content generators through the shell into a new temporary folder and compares each file
// they write, byte for byte, with its counterpart in the asset folder. A test runs its tools first
// and calls expectSameAsBuild last, when the output is complete.
class Determinism : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kav-content-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer, so the pattern is the folder's real name
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        out_ = pattern;
    }
    void TearDown() override {
        if (!std::getenv("KAV_KEEP_OUTPUT")) fs::remove_all(out_);
    }
    void run(const std::string& cmd) { ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd; }
    // Every file below `out_` equals the one of the same name in the asset folder.
    void expectSameAsBuild() {
        int files = 0;
        // The walk goes over the new output only, because each test generates just a part of the
        // assets; asset files without a fresh twin are not reported.
        for (const auto& e : fs::recursive_directory_iterator(out_)) {
            if (!e.is_regular_file()) continue;
            ++files;
            std::string rel = fs::relative(e.path(), out_).string(), fresh, built;
            ASSERT_TRUE(kavtools::readWholeFile(e.path().string(), &fresh));
            ASSERT_TRUE(kavtools::readWholeFile(contenttest::assetDir() + "/" + rel, &built)) << rel;
            EXPECT_TRUE(fresh == built) << rel << " differs from the build";
        }
        // Without this check a tool that exits with 0 and writes nothing would pass.
        EXPECT_GT(files, 0);
    }
    // The single quotes keep a path with spaces together as one shell argument.
    std::string src(const std::string& rel) { return "'" + contenttest::sourceDir() + "/content/" + rel + "'"; }
    std::string out_;
};

TEST_F(Determinism, TextsAndTables) {
    run(std::string(KAV_TEXTC) + " " + src("text/texts.txt") + " " + src("text/formats.txt") + " '" + out_ +
        "/lang/res_lang0.txt'");
    // Each row gives the table name passed to the tool, the CSV source and the output file. The
    // output name must match the asset's, since files are paired by relative path.
    const char* tables[][3] = {{"pack", "items.csv", "packData.data"},
                               {"skill", "skills.csv", "SkillData.data"},
                               {"weapon", "weapons.csv", "weaponData.data"},
                               {"dialogue", "dialogues.csv", "dialogueData.data"}};
    for (const auto& t : tables)
        run(std::string(KAV_TABLEC) + " " + t[0] + " " + src(std::string("tables/") + t[1]) + " '" + out_ + "/" + t[2] +
            "'");
    expectSameAsBuild();
}

TEST_F(Determinism, Sounds) {
    run(std::string(KAV_SOUNDGEN) + " " + src("sound/sounds.txt") + " '" + out_ + "'");
    expectSameAsBuild();
}

TEST_F(Determinism, Art) {
    run(std::string(KAV_ARTGEN) + " " + src("art/manifest.txt") + " '" + KAV_LATIN_FONT_PATH + "' '" +
        KAV_SYSTEM_FONT_PATH + "' '" + out_ + "'");
    expectSameAsBuild();
}

} // namespace
