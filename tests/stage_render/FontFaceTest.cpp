// Font faces: every run is measured and drawn pixel for pixel as the reference rasteriser the
// labels were first laid out with (SDL_ttf) draws it, so that text keeps its sizes, line breaks
// and looks; and fonts that cannot be opened say why.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "stage/text/FontFace.h"

namespace {

// Opens the same font at the same size twice, once as a stage::FontFace and once through SDL_ttf,
// and demands equal metrics, run widths and coverage for each run in a table. SDL_ttf is started
// once for the suite, before any reference font is opened. The last test needs no reference: it
// feeds the openers bad input and reads the reason they write to the error string.
const std::string kGameFont = STAGE_SYSTEM_FONT;
const std::string kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct RunCase {
    const std::string* font;
    int size;
    const char* text;
    const char* what;
};

// The texts are UTF-8 spelled in hex escapes. Such an escape takes in every hex digit that follows
// it, so in a new row a letter from a to f or a digit right after one needs the literal split in
// two.
const RunCase kRuns[] = {
    {&kLatinFont, 24, "Total:", "a T reaching left of its origin, and no kerning"},
    {&kLatinFont, 16, "AVAVAV To Wa Ty", "pairs a kerning table would pull together"},
    {&kLatinFont, 12, "Double EXP: fights give twice", "descenders below the face's descent at 12 px"},
    {&kLatinFont, 14, "Double EXP: fights give twice the experience.", "the ink of f and i overlapping"},
    {&kLatinFont, 20, "Lv 25  1000 gold, 10 loaves of bread.", "digits, spaces and punctuation"},
    {&kLatinFont, 20, "soft\xC2\xADhyphen zero\xE2\x80\x8Bwidth jo\xE2\x80\x8Din", "characters that take no room"},
    {&kGameFont, 20, "\xE6\x88\x98\xE6\x96\x97\xE8\x83\x9C\xE5\x88\xA9", "CJK"},
    {&kGameFont, 27, "\xE4\xB8\xAD\xC2\xA0\xE6\x96\x87\xE3\x80\x80\xE5\xAD\x97\xE2\x80\x89\xE5\x93\x88",
     "no-break, ideographic and thin spaces the face has no glyph for"},
    {&kGameFont, 18, "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE6\xAC\xA2\xE8\xBF\x8E\xEF\xBC\x81",
     "full-width punctuation"},
};

class FontFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_F(FontFaceTest, RunsMeasureAndDrawAsTheReference) {
    for (const RunCase& c : kRuns) {
        // Names the run in each failure below, since the loop reuses the same checks for all rows.
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.size) + " px): " + c.text);
        std::string error;
        std::unique_ptr<stage::FontFace> face = stage::openFontFaceFile(*c.font, c.size, &error);
        ASSERT_NE(face, nullptr) << error;
        TTF_Font* reference = TTF_OpenFont(c.font->c_str(), c.size);
        ASSERT_NE(reference, nullptr) << TTF_GetError();
        EXPECT_EQ(face->ascent(), TTF_FontAscent(reference));
        EXPECT_EQ(face->descent(), TTF_FontDescent(reference));
        EXPECT_EQ(face->height(), TTF_FontHeight(reference));

        int width = 0, height = 0;
        ASSERT_EQ(TTF_SizeUTF8(reference, c.text, &width, &height), 0);
        // This is the width used for laying out text, checked apart from the width of the drawn
        // image further down.
        EXPECT_EQ(face->runWidth(c.text), width);

        SDL_Surface* drawn = TTF_RenderUTF8_Blended(reference, c.text, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(drawn, nullptr);
        // The reference surface may come in another channel order. In RGBA32 the bytes lie in
        // memory as R, G, B, A on any platform, which is what lets the loop read alpha at offset
        // 3.
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(drawn);
        ASSERT_NE(expected, nullptr);
        const stage::Image run = face->renderRun(c.text);
        EXPECT_EQ(run.width, expected->w);
        EXPECT_EQ(run.height, expected->h);
        int differing = 0;
        // Pixels are compared only when the sizes agree; otherwise the loop could read past the
        // smaller image, and the size checks have already failed.
        if (run.width == expected->w && run.height == expected->h) {
            for (int y = 0; y < run.height; ++y) {
                // Rows are stepped by pitch, because a surface may pad its rows beyond 4 bytes per
                // pixel.
                const auto* row = static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch;
                for (int x = 0; x < run.width; ++x) {
                    // The text is drawn in one colour, so its shape and smoothing are all in the
                    // alpha. Counting the mismatches gives one failure per run instead of one per
                    // pixel.
                    if (run.pixel(x, y).a != row[x * 4 + 3]) ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels whose coverage differs";
        SDL_FreeSurface(expected);
        TTF_CloseFont(reference);
    }
}

TEST_F(FontFaceTest, FontsThatCannotBeOpenedSayWhy) {
    std::string error;
    EXPECT_EQ(stage::openFontFaceFile("/nonexistent/font.ttf", 20, &error), nullptr);
    EXPECT_EQ(error, "unreadable");

    auto notAFont = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(4096, 0x5A));
    // Emptied before each attempt so that a reason left by the previous one cannot satisfy the
    // check.
    error.clear();
    EXPECT_EQ(stage::openFontFace(notAFont, 20, &error), nullptr);
    EXPECT_EQ(error, "not a font file");

    error.clear();
    // A valid pointer to a buffer of no bytes, which has its own reason, distinct from bytes that
    // are not a font.
    EXPECT_EQ(stage::openFontFace(std::make_shared<const std::vector<uint8_t>>(), 20, &error), nullptr);
    EXPECT_EQ(error, "empty font file");

    error.clear();
    // The file is the one the runs above open, so the size of 0 is what must be refused. Only the
    // presence of a reason is fixed here, not its wording.
    EXPECT_EQ(stage::openFontFaceFile(kLatinFont, 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
