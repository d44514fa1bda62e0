// The language file: 449 texts in the layout the game reads, none empty, and each carrying
// exactly the placeholders its callers pass (no placeholder at all in texts shown as they are).
#include <gtest/gtest.h>

#include <map>

#include "ContentPaths.h"
#include "common/AtomicFile.h"
#include "common/Formats.h"
#include "common/LangSource.h"

namespace {

std::vector<std::string> compiledTexts() {
    std::vector<std::string> texts;
    std::string error;
    EXPECT_TRUE(kavtools::decodeLanguageFile(contenttest::readAsset("lang/res_lang0.txt"), &texts, &error)) << error;
    return texts;
}

std::map<int, std::vector<std::string>> formatTable() {
    std::string text, error;
    EXPECT_TRUE(kavtools::readWholeFile(contenttest::sourceDir() + "/content/text/formats.txt", &text));
    std::map<int, std::vector<std::string>> formats;
    EXPECT_TRUE(kavtools::parseFormatTable(text, &formats, &error)) << error;
    return formats;
}

TEST(Texts, LanguageFileHoldsAll449TextsNonEmpty) {
    std::vector<std::string> texts = compiledTexts();
    ASSERT_EQ(texts.size(), 449u);
    for (size_t id = 0; id < texts.size(); ++id) EXPECT_FALSE(texts[id].empty()) << "text " << id;
}

TEST(Texts, EveryTextCarriesExactlyThePlaceholdersOfItsCallers) {
    std::vector<std::string> texts = compiledTexts();
    std::map<int, std::vector<std::string>> formats = formatTable();
    ASSERT_EQ(texts.size(), 449u);
    for (int id = 0; id < 449; ++id) {
        std::vector<std::string> want;
        if (formats.count(id)) want = formats[id];
        EXPECT_EQ(kavtools::printfConversions(texts[id]), want) << "text " << id << ": \"" << texts[id] << "\"";
    }
}

// The callers that fill a text: each one must find its placeholder (a table of the calls).
TEST(Texts, FormattedTextsMatchTheirCalls) {
    struct Call {
        int id;
        std::vector<std::string> passes;
    };
    const Call calls[] = {
        {128, {"%d"}}, {148, {"%d"}}, {149, {"%d"}}, {178, {"%d"}}, {221, {"%d"}}, {222, {"%d"}}, {223, {"%d"}},
        {224, {"%d"}}, {251, {"%s"}}, {347, {"%d"}}, {423, {"%d"}}, {435, {"%d"}}, {440, {"%s"}}, {442, {"%d"}},
    };
    std::map<int, std::vector<std::string>> formats = formatTable();
    std::vector<std::string> texts = compiledTexts();
    ASSERT_EQ(texts.size(), 449u);
    for (const auto& c : calls) {
        EXPECT_EQ(formats[c.id], c.passes) << "placeholder table, text " << c.id;
        EXPECT_EQ(kavtools::printfConversions(texts[c.id]), c.passes) << "text " << c.id;
    }
}

TEST(Texts, TheHelpRunsAreContiguousAndTheCountStopsAt125) {
    // The help screen lists texts 55 upwards up to text 125; the topics are runs of these.
    std::vector<std::string> texts = compiledTexts();
    ASSERT_EQ(texts.size(), 449u);
    for (int id = 55; id < 125; ++id) EXPECT_NE(texts[id], texts[125]) << "text " << id;
}

TEST(Texts, DecoderRefusesDamagedFiles) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_FALSE(kavtools::decodeLanguageFile(std::string(10, '\0'), &out, &error));
    std::string file = contenttest::readAsset("lang/res_lang0.txt");
    ASSERT_GT(file.size(), 900u);
    std::string badOffset = file;
    badOffset[0] = static_cast<char>(0xFF);
    badOffset[1] = static_cast<char>(0xFF);
    EXPECT_FALSE(kavtools::decodeLanguageFile(badOffset, &out, &error));
}

} // namespace
