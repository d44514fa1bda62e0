// The phone profile's picture and text back ends on the shipped assets and on bytes that are no
// picture or font: stb_image decodes PNG and JPEG to the sizes the desktop sees, FreeType measures
// and draws the game font, and bad bytes give a reason instead of a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/render/PictureDecoder.h"
#include "stage/render/Texture.h"
#include "stage/services/FileUtils.h"
#include "stage/services/ReadFile.h"
#include "stage/text/FontFace.h"
#include "stage/text/Label.h"

namespace {

// Real assets and hand-made bad bytes are fed to decodePicture and openFontFace, and the label
// test builds on the same font. This helper reads an asset below KAV_ASSETS, or below "assets" in
// the working directory when the variable is unset. A file that can't be read comes back as an
// empty vector, so tests check for that before they decode.
std::vector<uint8_t> assetBytes(const std::string& name) {
    const char* root = std::getenv("KAV_ASSETS");
    std::optional<std::string> bytes = stage::readWholeFile(std::string(root ? root : "assets") + "/" + name);
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
}

TEST(PhonePicturesTest, DecodesThePicturesOfTheAssets) {
    struct Case {
        const char* asset;
        int width, height;
    };
    const Case cases[] = {{"background02.jpg", 480, 800}, {"serverback.jpg", 480, 800}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = assetBytes(c.asset);
        ASSERT_FALSE(bytes.empty()) << c.asset;
        std::string error;
        std::optional<stage::Image> image = stage::decodePicture(bytes, &error);
        ASSERT_TRUE(image) << c.asset << ": " << error;
        EXPECT_EQ(image->width, c.width) << c.asset;
        EXPECT_EQ(image->height, c.height) << c.asset;
        // Four bytes for each pixel with no padding between rows: 480 * 800 * 4 = 1536000.
        EXPECT_EQ(image->rgba.size(), size_t(c.width) * size_t(c.height) * 4) << c.asset;
    }
    std::vector<uint8_t> sheet = assetBytes("main/mainLayer.png");
    std::optional<stage::Image> png = stage::decodePicture(sheet, nullptr);
    ASSERT_TRUE(png);
    bool seeThrough = false;
    // Every fourth byte from index 3 is a pixel's alpha; the search ends at the first one below
    // 255.
    for (size_t i = 3; i < png->rgba.size() && !seeThrough; i += 4) seeThrough = png->rgba[i] < 255;
    EXPECT_TRUE(seeThrough) << "a sheet's transparency survives decoding";
}

TEST(PhonePicturesTest, BytesThatAreNoPictureGiveAReason) {
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, // a PNG cut after its signature
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16},                            // a JPEG cut in its first segment
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A fresh string for each case, so a reason left by an earlier one can't satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(stage::decodePicture(cases[i], &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

TEST(PhoneFontTest, TheGameFontMeasuresAndDraws) {
    // FreeType goes on reading a font opened from memory while its face lives, so the bytes are
    // held by a shared pointer.
    auto file = std::make_shared<const std::vector<uint8_t>>(assetBytes("fonts/DroidSansFallback.ttf"));
    ASSERT_FALSE(file->empty());
    std::string error;
    std::unique_ptr<stage::FontFace> face = stage::openFontFace(file, 24, &error);
    ASSERT_TRUE(face) << error;
    EXPECT_GT(face->ascent(), 0);
    EXPECT_LT(face->descent(), 0);
    // The descent is negative, so subtracting it adds the part below the baseline: 22 - (-6) = 28.
    EXPECT_GE(face->height(), face->ascent() - face->descent());
    EXPECT_TRUE(face->hasGlyph(U'金'));
    EXPECT_EQ(face->runWidth(""), 0);
    const int one = face->runWidth("金"), two = face->runWidth("金币");
    // At size 24 the character must be wider than half the size.
    EXPECT_GT(one, 12);
    EXPECT_GT(two, one);
    stage::Image drawn = face->renderRun("金币");
    // The drawn picture must be exactly as wide as runWidth() says, or text placed by its measure
    // would not fit its image.
    EXPECT_EQ(drawn.width, two);
    int inked = 0;
    // Counts the pixels whose alpha is above 128; each true comparison adds one.
    for (size_t i = 3; i < drawn.rgba.size(); i += 4) inked += drawn.rgba[i] > 128;
    EXPECT_GT(inked, 40) << "the glyphs are drawn";
    // Bytes that are not UTF-8 are measured as replacement characters, never read past the end.
    EXPECT_GE(face->runWidth(std::string("\xE9\x87", 2)), 0);
}

TEST(PhoneFontTest, BytesThatAreNoFontGiveAReason) {
    std::string error;
    EXPECT_FALSE(stage::openFontFace(std::make_shared<const std::vector<uint8_t>>(), 20, &error));
    EXPECT_FALSE(error.empty());
    // Emptied so that the next reason has to come from the second call, whose 100 bytes are
    // present but form no font.
    error.clear();
    EXPECT_FALSE(stage::openFontFace(std::make_shared<const std::vector<uint8_t>>(100, uint8_t{7}), 20, &error));
    EXPECT_FALSE(error.empty());
}

TEST(PhoneFontTest, LabelsLayOutWithThePhoneFaces) {
    const char* root = std::getenv("KAV_ASSETS");
    // Labels find their font through FileUtils and not through assetBytes(), so the root is set
    // before the first label is made.
    stage::FileUtils::instance().setAssetRoot(root ? root : "assets");
    stage::Label* one = stage::Label::create("Household Heroes", "DroidSansFallback", 20);
    ASSERT_NE(one, nullptr);
    // The box is 120 wide and its height of 0 leaves the height to the text: three lines must give
    // exactly three line heights.
    stage::Label* wrapped =
        stage::Label::create("Household Heroes Household Heroes", "DroidSansFallback", 20, stage::Size(120, 0));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(one->contentSize().width, 100);
    EXPECT_GT(wrapped->lines().size(), 1u) << "a narrow box wraps";
    EXPECT_FLOAT_EQ(wrapped->contentSize().height, wrapped->lineHeight() * float(wrapped->lines().size()));
    // Releases the labels made here before the test ends, so none is left in the pool for a later
    // one.
    stage::AutoreleasePool::current().drain();
}

} // namespace
