// TrueType labels: sizes measured with the real font, wrapping in a box (spaces, CJK, long words,
// newlines), alignment and colour seen in pixels, and font lookup.
#include <SDL_ttf.h>

#include "RenderFixture.h"
#include "stage/text/FontCache.h"
#include "stage/text/Label.h"

namespace rendertest {
namespace {

using stage::Label;
using stage::Size;
using stage::TextHAlign;
using stage::TextVAlign;

constexpr const char* kFont = "DroidSansFallback";

// The system's game font and its Latin companion opened on their own, to compare the labels'
// sizes with. The game font has the CJK characters; Latin letters and digits come from the other.
struct ReferenceFont {
    ReferenceFont() {
        if (!TTF_WasInit()) TTF_Init();
        font = TTF_OpenFont(STAGE_SYSTEM_FONT, 24);
        latin = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    }
    ~ReferenceFont() {
        if (font) TTF_CloseFont(font);
        if (latin) TTF_CloseFont(latin);
    }
    // Width of a text written in one script.
    int width(const std::string& s) const {
        int w = 0, h = 0;
        bool cjk = !s.empty() && static_cast<unsigned char>(s[0]) >= 0x80;
        TTF_SizeUTF8(cjk || !latin ? font : latin, s.c_str(), &w, &h);
        return w;
    }
    // A line is as tall as both faces' tallest ascent over their deepest descent.
    int height() const {
        if (!latin) return TTF_FontHeight(font);
        int top = std::max(TTF_FontAscent(font), TTF_FontAscent(latin));
        int bottom = std::min(TTF_FontDescent(font), TTF_FontDescent(latin));
        return std::max(top - bottom, TTF_FontHeight(font));
    }
    TTF_Font* font = nullptr;
    TTF_Font* latin = nullptr;
};

class LabelTest : public RenderTest {
protected:
    // Bounds (design points) of the lit pixels of the canvas, or an empty rectangle.
    stage::Rect litBounds() const {
        int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 480; ++x) {
                Color4B c = canvas_.pixel(x, y);
                if (c.r > 128 || c.g > 128 || c.b > 128) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0) return {};
        return stage::Rect(float(x0), float(800 - 1 - y1), float(x1 - x0 + 1), float(y1 - y0 + 1));
    }
    ReferenceFont reference_;
};

TEST_F(LabelTest, SizesComeFromTheFont) {
    ASSERT_NE(reference_.font, nullptr);
    for (const char* text : {"a", "aaaa", "Hello world", "\xe4\xbd\xa0\xe5\xa5\xbd", "8"}) {
        Label* label = Label::create(text, kFont, 24);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->contentSize(), Size(float(reference_.width(text)), float(reference_.height()))) << text;
        EXPECT_EQ(label->inspectText(), text);
    }
    EXPECT_GT(Label::create("aaaa", kFont, 24)->contentSize().width,
              Label::create("a", kFont, 24)->contentSize().width);
    EXPECT_GT(Label::create("a", kFont, 40)->contentSize().height, Label::create("a", kFont, 20)->contentSize().height);
}

TEST_F(LabelTest, SizesAreTheSameWithAWindowSystem) {
    Size before = Label::create("Hello world", kFont, 24)->contentSize();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Size after = Label::create("Hello world", kFont, 24)->contentSize();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(before, after);
}

TEST_F(LabelTest, LinesBreakAtNewlinesAndToFitTheBox) {
    const std::string cjk4 = "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c"; // four CJK characters
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // Box widths come from the font's own measures, so the cases hold for any face.
    auto w = [](const std::string& t) { return Label::create(t, kFont, 24)->contentSize().width; };
    const Case cases[] = {
        {"one line", "Hello world", 0, {"Hello world"}},
        {"wrap at the space", "Hello world", w("Hello world") - 1, {"Hello", "world"}},
        {"spaces around the break vanish", "Hello   world", w("Hello world") - 1, {"Hello", "world"}},
        {"newline", "a\nb", 0, {"a", "b"}},
        {"newline in a box", "a\nb", 300, {"a", "b"}},
        {"trailing newline", "a\n", 0, {"a", ""}},
        {"carriage return", "a\r\nb", 0, {"a", "b"}},
        {"empty lines", "\n\n", 0, {"", "", ""}},
        {"CJK breaks anywhere", cjk4 + cjk4, w(cjk4) + 1, {cjk4, cjk4}},
        {"long word is cut", "aaaaaaaaaa", w("aaaa") + w("a") / 2, {"aaaa", "aaaa", "aa"}},
        {"comma stays with its word", "ab cd,", w("ab cd"), {"ab", "cd,"}},
    };
    for (const Case& c : cases) {
        Label* label = Label::create(c.text, kFont, 24, Size(c.width, 0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->lines(), c.lines) << c.name;
        EXPECT_FLOAT_EQ(label->contentSize().height, label->lineHeight() * float(c.lines.size())) << c.name;
        if (c.width > 0) {
            EXPECT_FLOAT_EQ(label->contentSize().width, c.width) << c.name;
            EXPECT_LE(label->textSize().width, c.width) << c.name;
        }
    }
}

TEST_F(LabelTest, BoxWrapAddsLines) {
    const char* text = "the quick brown fox jumps over the lazy dog";
    Label* wide = Label::create(text, kFont, 24, Size(2000, 0));
    Label* narrow = Label::create(text, kFont, 24, Size(200, 0));
    EXPECT_EQ(wide->lines().size(), 1u);
    EXPECT_GT(narrow->lines().size(), 2u);
    EXPECT_FLOAT_EQ(narrow->contentSize().height, narrow->lineHeight() * float(narrow->lines().size()));
    // The typewriter's measure: n lines are n times one line.
    Label* one = Label::create("8", "2", 24, Size(330, 0));
    EXPECT_FLOAT_EQ(narrow->contentSize().height / one->contentSize().height, float(narrow->lines().size()));
}

TEST_F(LabelTest, BrokenTextSurvives) {
    for (std::string text :
         {std::string("\xff\xfe abc"), std::string("a\0b", 3), std::string("\xe4\xbd"), std::string(3000, 'w')}) {
        stage::Scene* scene = runScene();
        Label* label = Label::create(text, kFont, 24, Size(100, 0));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->lines().empty());
        scene->addChild(label);
        shoot();
        stage::Director::instance().reset();
    }
    Label* fromNull = Label::create(static_cast<const char*>(nullptr), kFont, 24);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_EQ(fromNull->string(), "");
    fromNull->setString(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull->contentSize(), Size());
}

TEST_F(LabelTest, FixedBoxIsTheContentSize) {
    Label* label = Label::create("Hi", kFont, 20, Size(200, 100), TextHAlign::Center, TextVAlign::Center);
    EXPECT_EQ(label->contentSize(), Size(200, 100));
    label->setString("a much longer text that wraps in the box");
    EXPECT_EQ(label->contentSize(), Size(200, 100));
    EXPECT_EQ(Label::create("", kFont, 20)->contentSize(), Size());
    label->setDimensions(Size());
    EXPECT_EQ(label->lines().size(), 1u);
    EXPECT_FLOAT_EQ(label->contentSize().width, label->textSize().width);
}

TEST_F(LabelTest, AlignmentMovesThePixels) {
    // A 300 × 100 box with its lower left corner at (90, 300); the text is about 48 × 32.
    struct Case {
        TextHAlign h;
        TextVAlign v;
        float left, right, bottom, top; // where the lit pixels must lie (design points)
    };
    const Case cases[] = {
        {TextHAlign::Left, TextVAlign::Top, 90, 150, 360, 400},
        {TextHAlign::Center, TextVAlign::Center, 190, 290, 320, 380},
        {TextHAlign::Right, TextVAlign::Bottom, 330, 390, 300, 340},
    };
    for (const Case& c : cases) {
        stage::Director::instance().reset();
        stage::Scene* scene = runScene();
        Label* label = Label::create("ab", kFont, 24, Size(300, 100), c.h, c.v);
        label->setAnchorPoint({0, 0});
        label->setPosition(90, 300);
        scene->addChild(label);
        shoot();
        stage::Rect lit = litBounds();
        ASSERT_GT(lit.size.width, 10) << int(c.h);
        EXPECT_GE(lit.minX(), c.left) << int(c.h);
        EXPECT_LE(lit.maxX(), c.right) << int(c.h);
        EXPECT_GE(lit.minY(), c.bottom) << int(c.v);
        EXPECT_LE(lit.maxY(), c.top) << int(c.v);
    }
}

TEST_F(LabelTest, ColourTintsTheGlyphs) {
    stage::Scene* scene = runScene();
    Label* label = Label::create("HH", kFont, 40);
    label->setColor({255, 0, 0});
    label->setPosition(240, 400);
    scene->addChild(label);
    shoot();
    int red = 0, other = 0;
    for (int y = 370; y < 430; ++y) {
        for (int x = 190; x < 290; ++x) {
            Color4B c = canvas_.pixel(x, y);
            if (c.r > 200) ++red;
            if (c.g > 10 || c.b > 10) ++other;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
}

TEST_F(LabelTest, UnknownFontNamesGiveTheGameFont) {
    Size game = Label::create("Hello", kFont, 24)->contentSize();
    EXPECT_EQ(Label::create("Hello", "2", 24)->contentSize(), game);
    EXPECT_EQ(Label::create("Hello", "", 24)->contentSize(), game);
    EXPECT_EQ(stage::fontPathFor("2"), STAGE_SYSTEM_FONT);
}

TEST_F(LabelTest, GameFontAssetComesFirst) {
    const char* other = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(other)) GTEST_SKIP() << "no second font on this machine";
    std::filesystem::create_directories(root_ + "/fonts");
    std::filesystem::copy_file(other, root_ + "/fonts/DroidSansFallback.ttf");
    EXPECT_EQ(stage::fontPathFor(kFont), root_ + "/fonts/DroidSansFallback.ttf");
    // CJK text: the Latin face never draws it, so the width shows which game font was used.
    const std::string cjk = "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c";
    Size fromAsset = Label::create(cjk, kFont, 24)->contentSize();
    stage::FileUtils::instance().setAssetRoot(root_ + "/none");
    Size fromSystem = Label::create(cjk, kFont, 24)->contentSize();
    EXPECT_NE(fromAsset.width, fromSystem.width);
}

} // namespace
} // namespace rendertest

namespace rendertest {
namespace {

// The game font has no Latin letters: without the Latin face every letter would be the same
// empty box. Mixed text is drawn in runs, each by the face that has its characters.
TEST_F(LabelTest, LatinLettersComeFromTheLatinFaceAndMixWithCjk) {
    float narrow = Label::create("iiii", kFont, 24)->contentSize().width;
    float wide = Label::create("WWWW", kFont, 24)->contentSize().width;
    EXPECT_LT(narrow * 2, wide);
    const std::string cjk = "\xe4\xbd\xa0\xe5\xa5\xbd";
    float mixed = Label::create("Lv " + cjk, kFont, 24)->contentSize().width;
    float parts = float(reference_.width("Lv ") + reference_.width(cjk));
    EXPECT_NEAR(mixed, parts, 2);
}

} // namespace
} // namespace rendertest
