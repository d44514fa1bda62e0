// Uploading pictures to the software renderer: the texture holds exactly the picture's pixels
// whether it is filled at once, a band of rows at a time, or in memory made ready by the
// loader's thread; and pictures let go of together leave over several frames.
#include <SDL.h>
#include <SDL_image.h>

#include <vector>

#include "RenderFixture.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/SdlRenderer.h"
#include "stage/sdl/SdlPictures.h"

namespace rendertest {
namespace {

using stage::RefPtr;
using stage::Texture;
using stage::TextureCache;
using stage::WeakRef;

// Every channel varies, alpha included, so that any mix-up of channels or rows shows.
Color4B noise(int x, int y) {
    uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u;
    v ^= v >> 15;
    v *= 2246822519u;
    v ^= v >> 13;
    return Color4B{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class PictureUploadTest : public RenderTest {
protected:
    SDL_Renderer* sdl() { return canvas_.renderer().sdlRenderer(); }
    // The pixels of picture asset `name`, decoded apart from any cached texture.
    static stage::Image decodedFile(const std::string& name) {
        RefPtr<Texture> apart(Texture::createFromFile(name));
        return apart ? apart->image() : stage::Image();
    }

    // The texels of `texture` as the canvas receives them copied without blending (ARGB words).
    std::vector<uint32_t> texels(SDL_Texture* texture, int w, int h) {
        SDL_SetRenderTarget(sdl(), nullptr);
        SDL_SetRenderDrawColor(sdl(), 0, 0, 0, 0);
        SDL_RenderClear(sdl());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect all{0, 0, w, h};
        SDL_RenderCopy(sdl(), texture, &all, &all);
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        SDL_RenderReadPixels(sdl(), &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
        return out;
    }
    // The same picture as SDL itself converts and uploads it.
    std::vector<uint32_t> sdlsOwn(const std::string& name, int w, int h) {
        SDL_Surface* loaded = IMG_Load((root_ + "/" + name).c_str());
        SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_Texture* t = argb ? SDL_CreateTextureFromSurface(sdl(), argb) : nullptr;
        std::vector<uint32_t> out = t ? texels(t, w, h) : std::vector<uint32_t>();
        if (t) SDL_DestroyTexture(t);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(loaded);
        return out;
    }
};

TEST_F(PictureUploadTest, TheTextureHoldsThePicturesPixelsHoweverItIsFilled) {
    // Small enough to fill a band at a time; large enough for the loader to make its memory ready.
    writePng("banded.png", 150, 100, noise);
    writePng("ready.png", 320, 240, noise);

    // A band of 16 rows a call.
    RefPtr<Texture> banded(TextureCache::instance().textureForFile("banded.png"));
    ASSERT_TRUE(banded);
    int calls = 0;
    size_t spent = 0;
    while (!stage::uploadSdlPart(*banded, sdl(), 150 * 4 * 16, spent) && calls < 100) ++calls;
    EXPECT_GT(calls, 5) << "filled in bands";
    EXPECT_FALSE(banded->hasPixels()) << "the texture lets go of its copy once the upload is complete";
    SDL_Texture* bandedTexture = stage::sdlTextureFor(*banded, sdl());
    ASSERT_NE(bandedTexture, nullptr);
    EXPECT_EQ(texels(bandedTexture, 150, 100), sdlsOwn("banded.png", 150, 100));

    // Decoded with its memory made ready (as the loader's threads do), then filled at once when
    // first drawn.
    RefPtr<Texture> ready(Texture::createDeferred("ready.png"));
    ASSERT_TRUE(ready);
    stage::Image image = decodedFile("ready.png");
    std::unique_ptr<stage::UploadMemory> memory = stage::readyTextureMemory(image);
    ASSERT_NE(memory, nullptr);
    ready->adoptPixels(std::move(image), std::move(memory));
    ASSERT_TRUE(ready->hasUploadMemory());
    SDL_Texture* readyTexture = stage::sdlTextureFor(*ready, sdl());
    ASSERT_NE(readyTexture, nullptr);
    EXPECT_FALSE(ready->hasUploadMemory()) << "the upload took it";
    EXPECT_EQ(texels(readyTexture, 320, 240), sdlsOwn("ready.png", 320, 240));

    // Memory made ready for a picture that is never uploaded goes with the picture (the
    // sanitizers' leak check sees to that); small pictures need none.
    RefPtr<Texture> never(Texture::createDeferred("ready.png"));
    never->adoptPixels(decodedFile("ready.png"), stage::readyTextureMemory(decodedFile("ready.png")));
    EXPECT_TRUE(never->hasUploadMemory());
    EXPECT_EQ(stage::readyTextureMemory(decodedFile("banded.png")), nullptr);
}

TEST_F(PictureUploadTest, PicturesLetGoOfTogetherLeaveAFewMegabytesAFrame) {
    auto picture = [](const char* name) { // 4 MB of pixels
        return RefPtr<Texture>(Texture::createFromImage(stage::Image::filled(1024, 1024, kGreen), name));
    };
    RefPtr<Texture> shown(Texture::createFromImage(stage::Image::filled(4, 4, kRed), "still shown"));
    std::vector<RefPtr<Texture>> pictures{picture("a"), picture("b"), picture("c"), shown};
    WeakRef<Texture> a(pictures[0].get()), b(pictures[1].get()), c(pictures[2].get());
    stage::AutoreleasePool::current().drain();

    Texture::releaseOverFrames(std::move(pictures));
    EXPECT_TRUE(a && b && c) << "held until the next frames";
    frames(1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b && c) << "one large picture a frame";
    frames(1);
    EXPECT_FALSE(b);
    frames(3);
    EXPECT_FALSE(c);
    EXPECT_EQ(Texture::releasingCount(), 0u);
    EXPECT_EQ(shown->referenceCount(), 1) << "a picture still shown elsewhere lives on";
}

} // namespace
} // namespace rendertest
