// Texts by number: the language file layout, lookups at and past the ends, damaged files, and the
// table of languages.
#include "AssetFixture.h"
#include "shell/text/LanguageResource.h"

#include <functional>
#include <map>

namespace {

// A language file whose text k is "t<k>" unless `texts` says otherwise; `offsets` overrides
// individual offsets, and `terminateLast` false drops the final zero byte.
std::vector<uint8_t> LanguageFile(const std::map<int, std::string>& texts = {},
                                  const std::map<int, uint16_t>& offsets = {}, bool terminateLast = true) {
    // Texts are gathered apart from the offsets because the table comes first in the file but is
    // known only once the texts are laid out.
    std::vector<uint8_t> area;
    std::vector<uint16_t> table(kLanguageTextCount);
    for (int k = 0; k < kLanguageTextCount; ++k) {
        auto it = texts.find(k);
        std::string text = it != texts.end() ? it->second : "t" + std::to_string(k);
        // Taken before the text is appended, so it is the text's start counted from the text area,
        // not from the file. "t0" and its zero byte take 3 bytes, which puts text 1 at offset 3
        // and text 2 at 6.
        table[k] = static_cast<uint16_t>(area.size());
        area.insert(area.end(), text.begin(), text.end());
        area.push_back(0);
    }
    if (!terminateLast) area.pop_back();
    // Applied after the layout is done, so an override redirects one entry while every text stays
    // where it was.
    for (auto [k, offset] : offsets) table[k] = offset;
    std::vector<uint8_t> file;
    for (uint16_t offset : table) {
        // Offsets are stored low byte first, the reverse of the configuration tables: 0x0102
        // becomes 02 01.
        file.push_back(static_cast<uint8_t>(offset & 0xFF));
        file.push_back(static_cast<uint8_t>(offset >> 8));
    }
    file.insert(file.end(), area.begin(), area.end());
    return file;
}

// Keeps a missing text apart from an empty one: null gives the word null, an empty text gives two
// quotes. The check must come first, since building a std::string from a null pointer is
// undefined.
std::string Shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Loaded texts and the current language are global and outlive a test, so both are reset before
// and after each one. The base SetUp runs first and the base TearDown last, which keeps the
// temporary folder in place during the resets.
class LanguageFiles : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        ReleaseString();
        SetCurrentLanguage(0);
    }
    void TearDown() override {
        ReleaseString();
        SetCurrentLanguage(0);
        AssetFixture::TearDown();
    }
};

// A language file and the texts expected from it. Expected values are in the form Shown() gives,
// so they carry their own quotes.
struct LookupCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;       // empty result: no file at all
    std::vector<std::pair<int, std::string>> lookups; // id -> Shown(LoadString(id))
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because LanguageFiles already derives from testing::Test; TestWithParam
// would bring in a second copy of that base.
class LanguageLookup : public LanguageFiles, public testing::WithParamInterface<LookupCase> {};

TEST_P(LanguageLookup, GivesTheseTexts) {
    const LookupCase& c = GetParam();
    std::vector<uint8_t> file = c.file();
    if (!file.empty()) writeAsset("lang/res_lang0.txt", file);
    // Nothing is loaded explicitly: the first LoadString reads the file of the current language on
    // demand.
    for (auto& [id, expected] : c.lookups) EXPECT_EQ(Shown(LoadString(id)), expected) << "text " << id;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LanguageLookup,
    testing::Values(
        LookupCase{
            "WellFormed",
            [] {
                // Text 258 holds bytes above 0x7F, which must come back unchanged. The same case
                // probes both ends: 448 is the last valid number, while 449 and -1 give null.
                return LanguageFile({{258, "\xE7\xA1\xAE\xE5\xAE\x9A"}});
            },
            {{0, "\"t0\""}, {258, "\"\xE7\xA1\xAE\xE5\xAE\x9A\""}, {448, "\"t448\""}, {449, "null"}, {-1, "null"}}},
        LookupCase{"MissingFile", [] { return std::vector<uint8_t>(); }, {{0, "null"}, {448, "null"}}},
        LookupCase{
            "TenByteFile", [] { return std::vector<uint8_t>(10, 0); }, {{0, "null"}, {4, "null"}, {448, "null"}}},
        LookupCase{"JustTheOffsetTable",
                   [] { return std::vector<uint8_t>(kLanguageTextAreaStart, 0); },
                   {{0, "null"}, {448, "null"}}},
        LookupCase{"OffsetZeroStartsAtTextArea",
                   [] {
                       // Every offset is 0, so every number leads to the first byte after the
                       // table. Zero is therefore a valid offset and not a mark for a missing
                       // text.
                       std::vector<uint8_t> f(kLanguageTextAreaStart, 0);
                       for (char ch : std::string("first")) f.push_back(static_cast<uint8_t>(ch));
                       f.push_back(0);
                       return f;
                   },
                   {{0, "\"first\""}, {448, "\"first\""}}},
        LookupCase{"OneOffsetPastTheEnd",
                   [] {
                       // 0xFFFF lies far beyond the text area. Only text 17 is lost; its
                       // neighbours show that one bad offset does not spoil the file.
                       return LanguageFile({}, {{17, 0xFFFF}});
                   },
                   {{16, "\"t16\""}, {17, "null"}, {18, "\"t18\""}}},
        LookupCase{"OffsetAtTheEndExactly",
                   [] {
                       std::vector<uint8_t> f = LanguageFile();
                       // The boundary case: with the default texts the area is 2135 bytes long, so
                       // the last valid offset is 2134. Text 5 is given 2135, or 0x0857, stored as
                       // 57 08 in bytes 10 and 11, and must be null.
                       size_t areaSize = f.size() - kLanguageTextAreaStart;
                       f[2 * 5] = static_cast<uint8_t>(areaSize & 0xFF);
                       f[2 * 5 + 1] = static_cast<uint8_t>(areaSize >> 8);
                       return f;
                   },
                   {{5, "null"}, {6, "\"t6\""}}},
        LookupCase{"LastTextWithoutTerminator",
                   [] { return LanguageFile({}, {}, false); },
                   {{448, "\"t448\""}, {447, "\"t447\""}}},
        LookupCase{"SharedText",
                   [] {
                       // Two numbers may share one text; entry 3 is pointed at offset 0, where
                       // "t0" starts.
                       return LanguageFile({}, {{3, 0}});
                   },
                   {{3, "\"t0\""}, {0, "\"t0\""}}}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(LanguageFiles, LoadTextIsEmptyForMissingTexts) {
    // LoadText turns a null result into an empty string. This failed attempt must not be
    // remembered, because the same call succeeds once the file exists.
    EXPECT_EQ(LoadText(3), "");
    writeAsset("lang/res_lang0.txt", LanguageFile({{3, "three"}}));
    EXPECT_EQ(LoadText(3), "three");
    EXPECT_EQ(LoadText(449), "");
}

TEST_F(LanguageFiles, CurrentLanguage) {
    EXPECT_EQ(GetCurrentLanguage(), 0);
    EXPECT_FALSE(SetCurrentLanguage(0)); // already current
    // Numbers outside the language table are refused with false, the same answer as for no change,
    // and the current language stays as it was.
    EXPECT_FALSE(SetCurrentLanguage(40));
    EXPECT_FALSE(SetCurrentLanguage(-1));
    EXPECT_EQ(GetCurrentLanguage(), 0);

    writeAsset("lang/res_lang0.txt", LanguageFile({{1, "zero"}}));
    writeAsset("lang/res_lang3.txt", LanguageFile({{1, "three"}}));
    EXPECT_STREQ(LoadString(1), "zero");
    // After the switch, the same text number is answered from the other language's file, with no
    // separate load call.
    EXPECT_TRUE(SetCurrentLanguage(3));
    EXPECT_EQ(GetCurrentLanguage(), 3);
    EXPECT_STREQ(LoadString(1), "three");
    EXPECT_TRUE(SetCurrentLanguage(0));
    EXPECT_STREQ(LoadString(1), "zero"); // its slot kept what it had
}

TEST_F(LanguageFiles, EachLoadRereadsTheFile) {
    writeAsset("lang/res_lang0.txt", LanguageFile({{2, "old"}}));
    EXPECT_TRUE(LoadLanguageResource(0));
    EXPECT_STREQ(LoadString(2), "old");
    writeAsset("lang/res_lang0.txt", LanguageFile({{2, "new"}}));
    // An explicit load reads the file each time, unlike LoadString, which goes on using a slot
    // that is already filled. The repeats stand for screens that each load again.
    for (int screen = 0; screen < 50; ++screen) EXPECT_TRUE(LoadLanguageResource(0));
    EXPECT_STREQ(LoadString(2), "new");
}

TEST_F(LanguageFiles, FailedReloadKeepsWhatWasLoaded) {
    writeAsset("lang/res_lang0.txt", LanguageFile({{2, "kept"}}));
    EXPECT_TRUE(LoadLanguageResource(0));
    // Ten bytes cannot hold the offset table, so the load fails. The old texts must survive, which
    // means the new data has to be accepted before the slot is replaced.
    writeAsset("lang/res_lang0.txt", std::vector<uint8_t>(10, 0));
    EXPECT_FALSE(LoadLanguageResource(0));
    EXPECT_STREQ(LoadString(2), "kept");
    removeAsset("lang/res_lang0.txt");
    EXPECT_FALSE(LoadLanguageResource(0));
    EXPECT_FALSE(LoadResourceFromFile(nullptr));
    EXPECT_STREQ(LoadString(2), "kept");
}

TEST_F(LanguageFiles, ReleaseEmptiesEverySlot) {
    writeAsset("lang/res_lang0.txt", LanguageFile({{2, "before"}}));
    EXPECT_STREQ(LoadString(2), "before");
    ReleaseString();
    // With the file gone, a text could only come from a slot that was not emptied.
    removeAsset("lang/res_lang0.txt");
    EXPECT_EQ(LoadString(2), nullptr);
    // Initialising again must not bring back released texts.
    InitString();
    EXPECT_EQ(LoadString(2), nullptr);
}

// Works on bytes alone, without the fixture, as neither the asset folder nor the language slots
// are involved.
TEST(LanguageImageBytes, FromBytesChecksBounds) {
    EXPECT_EQ(LanguageImage::fromBytes(nullptr, 0), nullptr);
    std::vector<uint8_t> file = LanguageFile({}, {{0, 0xFFFF}});
    auto image = LanguageImage::fromBytes(file.data(), file.size());
    // A bad offset does not reject the whole image. Offsets are judged at lookup, so text 0 is
    // null while text 1 is still found.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fileSize(), file.size());
    EXPECT_EQ(image->text(0), nullptr);
    EXPECT_STREQ(image->text(1), "t1");
}

} // namespace
