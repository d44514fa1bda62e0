// Pictures whose pixels wait until they are wanted: the size comes from the file's header (a
// PNG's first chunk, a JPEG's frame header after its tables); a header that cannot be read that
// way has the picture decoded at once, and a broken one gives no texture.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using stage::RefPtr;
using stage::Texture;

class DeferredPictureTest : public RenderTest {
protected:
    // A JPEG of w × h; `comment` bytes of a comment segment go between its start and its tables.
    std::string jpeg(int w, int h, size_t comment = 0) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        EXPECT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 80, 40));
        const std::string path = root_ + "/made.jpg";
        EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string file = bytes.str();
        while (comment > 0) {
            const size_t part = std::min<size_t>(comment, 60000);
            std::string segment = "\xFF\xFE";
            segment += static_cast<char>((part + 2) >> 8);
            segment += static_cast<char>((part + 2) & 0xFF);
            segment += std::string(part, 'c');
            file.insert(2, segment);
            comment -= part;
        }
        return file;
    }
};

TEST_F(DeferredPictureTest, SizeComesFromTheHeaderAndThePixelsWhenWanted) {
    struct Case {
        const char* name;
        int w, h;
        size_t comment;
        bool waits; // the pixels are not read yet
    };
    const Case cases[] = {
        {"plain.jpg", 37, 21, 0, true},
        {"wide.jpg", 480, 800, 0, true},
        {"after-a-comment.jpg", 64, 48, 3000, true},
        {"tables-past-the-header.jpg", 64, 48, 40000, false}, // decoded at once instead
    };
    for (const Case& c : cases) {
        writeFile(c.name, jpeg(c.w, c.h, c.comment));
        RefPtr<Texture> t(Texture::createDeferred(c.name));
        ASSERT_NE(t.get(), nullptr) << c.name;
        EXPECT_EQ(t->width(), c.w) << c.name;
        EXPECT_EQ(t->height(), c.h) << c.name;
        EXPECT_EQ(!t->hasPixels(), c.waits) << c.name;
        const stage::Image& image = t->image();
        EXPECT_EQ(image.width, c.w) << c.name;
        EXPECT_EQ(image.height, c.h) << c.name;
    }
}

TEST_F(DeferredPictureTest, ABrokenHeaderGivesNoTexture) {
    const std::string broken[] = {
        std::string("\xFF\xD8\xFF\xC0\x00\x03", 6),                      // a frame header too short
        std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x00\x00\x10", 11), // height 0
        std::string("\xFF\xD8\xFF\xDA\x00\x02", 6),                      // data before any frame
        std::string("\xFF\xD8", 2),
    };
    for (size_t i = 0; i < std::size(broken); ++i) {
        const std::string name = "broken" + std::to_string(i) + ".jpg";
        writeFile(name, broken[i]);
        EXPECT_EQ(RefPtr<Texture>(Texture::createDeferred(name)).get(), nullptr) << name;
    }
}

// Whether a picture's file can hold transparency is read from its header, deferred or decoded:
// a JPEG cannot, nor a grey or RGB PNG without a transparent colour.
TEST_F(DeferredPictureTest, APictureWithoutTransparencyIsKnownFromItsFile) {
    auto png = [&](Uint32 format, int depth) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, depth, format);
        EXPECT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 140, 200, 255));
        const std::string path = root_ + "/made.png";
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string rgb = png(SDL_PIXELFORMAT_RGB24, 24);
    ASSERT_EQ(static_cast<uint8_t>(rgb[25]), 2) << "an RGB PNG";
    // The same with a transparent colour: a tRNS chunk before the pixels.
    std::string keyed = rgb;
    const size_t pixels = keyed.find("IDAT") - 4;
    keyed.insert(pixels, std::string("\0\0\0\x06tRNS\0\x5a\0\x8c\0\xc8\0\0\0\0", 18));
    const struct {
        const char* name;
        std::string bytes;
        bool opaque;
    } cases[] = {
        {"photo.jpg", jpeg(16, 16), true},
        {"rgb.png", rgb, true},
        {"rgba.png", png(SDL_PIXELFORMAT_RGBA32, 32), false},
        {"keyed.png", keyed, false},
    };
    for (const auto& c : cases) {
        writeFile(c.name, c.bytes);
        RefPtr<Texture> deferred(Texture::createDeferred(c.name));
        ASSERT_NE(deferred.get(), nullptr) << c.name;
        EXPECT_EQ(deferred->fileIsOpaque(), c.opaque) << c.name << ", deferred";
        stage::TextureCache::instance().removeAll();
        RefPtr<Texture> decoded(Texture::createFromFile(c.name));
        if (c.bytes == keyed) continue; // the decoder checks the made-up chunk's checksum
        ASSERT_NE(decoded.get(), nullptr) << c.name;
        EXPECT_EQ(decoded->fileIsOpaque(), c.opaque) << c.name << ", decoded";
        EXPECT_EQ(decoded->pixel(3, 3).a, 255) << c.name;
    }
}

} // namespace
} // namespace rendertest
