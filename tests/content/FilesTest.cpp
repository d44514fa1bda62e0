// Every standalone picture and digit atlas decodes at its manifest size, every sound is a real
// Ogg Vorbis stream, and the fonts open.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <vorbis/vorbisfile.h>

#include "ContentPaths.h"
#include "common/Manifest.h"

namespace {

// Opens the standalone assets with SDL_image, vorbisfile and SDL_ttf. The two picture tests meet
// in the manifest: one compares it with the decoded files, the other with fixed glyph sizes, so
// together they tie the atlases' pixels to those sizes.
TEST(Files, PicturesAndAtlasesDecodeAtTheirSize) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    int count = 0;
    for (const auto& item : contenttest::manifest().items) {
        if (item.kind == kavtools::ArtKind::Frame) continue;
        ++count;
        std::string path = contenttest::assetDir() + "/" + item.name;
        SDL_Surface* s = IMG_Load(path.c_str());
        ASSERT_NE(s, nullptr) << path << ": " << IMG_GetError();
        // For an atlas the manifest gives the size of one glyph, and the eleven glyphs lie side by
        // side: 26 x 26 means a picture of 286 x 26.
        int w = item.kind == kavtools::ArtKind::Atlas ? 11 * item.w : item.w; // glyphs "0123456789:"
        EXPECT_EQ(s->w, w) << item.name;
        EXPECT_EQ(s->h, item.h) << item.name;
        SDL_FreeSurface(s);
    }
    EXPECT_GT(count, 0);
    IMG_Quit();
}

TEST(Files, DigitAtlasesHaveTheGlyphSizesTheGameUses) {
    struct Want {
        const char* file;
        int gw, gh;
    };
    const Want wants[] = {{"fight/xiaoguo/atkcomlifeshuzi.png", 26, 26},
                          {"fight/xiaoguo/atkcritlifeshuzi.png", 27, 28},
                          {"it_weap075.png", 17, 23}};
    for (const auto& w : wants) {
        bool found = false;
        for (const auto& item : contenttest::manifest().items) {
            // The kind must match too, so a plain picture of the same name does not count as the
            // atlas.
            if (item.kind != kavtools::ArtKind::Atlas || item.name != w.file) continue;
            found = true;
            EXPECT_EQ(item.w, w.gw) << w.file;
            EXPECT_EQ(item.h, w.gh) << w.file;
        }
        EXPECT_TRUE(found) << w.file;
    }
}

TEST(Files, MusicTracksAreOggVorbisLoops) {
    for (const char* name : {"Sound/BackgroundMusic.ogg", "Sound/FightBackgroundMusic.ogg"}) {
        std::string path = contenttest::assetDir() + "/" + name;
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0) << path;
        vorbis_info* vi = ov_info(&vf, -1);
        ASSERT_NE(vi, nullptr);
        EXPECT_GE(vi->rate, 8000);
        // The -1 asks for the length of the whole file. On an error the result is negative, which
        // the lower bound rejects as well.
        double seconds = ov_time_total(&vf, -1);
        EXPECT_GT(seconds, 4.0) << name;
        EXPECT_LT(seconds, 60.0) << name;
        // Decode it all: a broken stream fails here.
        char buf[4096];
        int section = 0;
        long total = 0, got;
        while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) total += got;
        // The loop stops both at the end of the stream, where ov_read gives 0, and on an error,
        // where it gives a negative code; only this check tells them apart.
        EXPECT_EQ(got, 0) << name;
        EXPECT_GT(total, 0);
        ov_clear(&vf);
    }
}

TEST(Files, FontsOpen) {
    ASSERT_EQ(TTF_Init(), 0);
    for (const char* name : {"fonts/DroidSansFallback.ttf", "fonts/DejaVuSans.ttf"}) {
        std::string path = contenttest::assetDir() + "/" + name;
        TTF_Font* f = TTF_OpenFont(path.c_str(), 20);
        EXPECT_NE(f, nullptr) << path;
        if (f) TTF_CloseFont(f);
    }
    // The Latin face draws the letters of the English texts.
    TTF_Font* latin = TTF_OpenFont((contenttest::assetDir() + "/fonts/DejaVuSans.ttf").c_str(), 20);
    ASSERT_NE(latin, nullptr);
    // The cast suits ASCII only: where char is signed, a byte above 127 would become a huge code
    // point.
    for (char c : std::string("AZaz09!?%")) EXPECT_TRUE(TTF_GlyphIsProvided32(latin, static_cast<Uint32>(c))) << c;
    TTF_CloseFont(latin);
    TTF_Quit();
}

} // namespace
