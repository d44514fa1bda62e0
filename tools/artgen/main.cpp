// kav-artgen: draws every sprite sheet, picture and digit atlas of the art manifest and writes
// them below the asset folder (sheets as a frame list plus a PNG texture).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "artgen/Canvas.h"
#include "artgen/Packer.h"
#include "artgen/Recipes.h"
#include "common/AtomicFile.h"
#include "common/FrameList.h"
#include "common/Manifest.h"

namespace {

// Reads the manifest, draws each item on its own canvas and writes the results below the asset
// folder. Items outside sheets are saved as soon as they are drawn, while frames are first
// gathered by sheet, then cut to their visible part, packed and copied into one texture. Pictures
// pass through a scratch file on their way to the atomic writer. A failed item is reported and the
// run goes on, ending with exit status 1.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Encodes a surface as PNG or JPEG (by the file's extension) and replaces the file atomically.
bool savePicture(SDL_Surface* surface, const std::string& path, std::string* error) {
    // The scratch name does not end in the picture's extension, so the format below is chosen from
    // path and not from scratch.
    std::string scratch = path + ".enc" + std::to_string(::getpid());
    std::string dir = path.substr(0, path.find_last_of('/'));
    std::string bytes;
    // Writing an empty file first creates missing folders, which the image encoders do not do
    // themselves.
    if (!kavtools::writeFileAtomically(scratch, "", error)) return false;
    int rc = endsWith(path, ".jpg") ? IMG_SaveJPG(surface, scratch.c_str(), 90) : IMG_SavePNG(surface, scratch.c_str());
    // The encoded bytes are read back so that the final write can compare them with the existing
    // picture and leave an identical one untouched.
    bool ok = rc == 0 && kavtools::readWholeFile(scratch, &bytes);
    ::unlink(scratch.c_str());
    if (!ok) {
        if (error) *error = path + ": " + SDL_GetError();
        return false;
    }
    return kavtools::writeFileAtomically(path, bytes, error);
}

// The smallest rectangle holding every pixel that is not fully transparent (1 x 1 at the top
// left for an empty picture, so that every frame keeps a place).
SDL_Rect opaqueBounds(SDL_Surface* s) {
    SDL_LockSurface(s);
    // The bounds start inside out, so the first visible pixel sets all four, and x1 still at -1
    // after the scan means that none was found.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        // The pitch is in bytes and may include padding. Dividing it by 4 gives the row step in
        // pixels, which requires a surface with 32 bits per pixel.
        const auto* row = static_cast<const Uint32*>(s->pixels) + static_cast<size_t>(y) * (s->pitch / 4);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    if (x1 < 0) return SDL_Rect{0, 0, 1, 1};
    // Both ends are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kav-artgen <manifest> <latin font> <fallback font> <asset folder>\n");
        return 2;
    }
    std::string text, error;
    if (!kavtools::readWholeFile(argv[1], &text)) {
        std::fprintf(stderr, "kav-artgen: cannot read %s\n", argv[1]);
        return 1;
    }
    kavtools::Manifest manifest;
    if (!kavtools::parseManifest(text, &manifest, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // No SDL subsystem is requested, since drawing to surfaces in memory needs no window or video
    // driver.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "kav-artgen: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    int status = 0;
    {
        // The fonts and canvases live in this inner block so that they are destroyed before the
        // libraries shut down below it.
        kavart::Fonts fonts(argv[2], argv[3]);
        if (!fonts.get(20)) {
            std::fprintf(stderr, "kav-artgen: cannot open the fonts %s, %s\n", argv[2], argv[3]);
            return 1;
        }
        const std::string root = argv[4];
        std::map<std::string, std::vector<const kavtools::ArtItem*>> bySheet;
        for (const auto& item : manifest.items) {
            if (item.kind == kavtools::ArtKind::Frame) {
                // A frame has to wait, because its place in the texture depends on the sizes of
                // the other frames of its sheet.
                bySheet[item.sheet].push_back(&item);
                continue;
            }
            // An atlas item gives the width of one cell and its canvas holds eleven side by side,
            // so a width of 20 makes a canvas 220 wide.
            int w = item.kind == kavtools::ArtKind::Atlas ? item.w * 11 : item.w;
            kavart::Canvas canvas(w, item.h);
            if (!kavart::drawRecipe(canvas, item, fonts, &error) ||
                !savePicture(canvas.surface(), root + "/" + item.name, &error)) {
                std::fprintf(stderr, "%s:%d: %s\n", argv[1], item.line, error.c_str());
                status = 1;
            }
        }
        for (const auto& sheet : manifest.sheets) {
            const auto& items = bySheet[sheet];
            // From here on items, canvases, kept, inputs and places share one index, so each loop
            // must add exactly one entry per frame, in the same order.
            std::vector<std::unique_ptr<kavart::Canvas>> canvases;
            std::vector<SDL_Rect> kept; // of each frame, the part that is not transparent
            std::vector<kavart::PackInput> inputs;
            for (const auto* item : items) {
                canvases.push_back(std::make_unique<kavart::Canvas>(item->w, item->h));
                // A frame whose recipe fails is still measured and packed, which keeps the indices
                // aligned.
                if (!kavart::drawRecipe(*canvases.back(), *item, fonts, &error)) {
                    std::fprintf(stderr, "%s:%d: %s\n", argv[1], item->line, error.c_str());
                    status = 1;
                }
                // Only what is seen is stored: the frame list keeps each frame's whole size and where
                // the stored part lies in it.
                kept.push_back(opaqueBounds(canvases.back()->surface()));
                inputs.push_back({item->name, kept.back().w, kept.back().h});
            }
            int tw = 0, th = 0;
            std::vector<kavart::PackPlace> places = kavart::shelfPack(inputs, &tw, &th);
            kavart::Canvas texture(tw, th);
            std::vector<kavtools::SheetFrame> frames;
            for (size_t i = 0; i < items.size(); ++i) {
                SDL_Surface* src = canvases[i]->surface();
                // Without blending the blit copies colour and alpha unchanged. With it,
                // half-transparent edges would be mixed with the texture's own pixels.
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
                const SDL_Rect part = kept[i];
                SDL_Rect dst{places[i].x, places[i].y, part.w, part.h};
                SDL_BlitSurface(src, &part, texture.surface(), &dst);
                kavtools::SheetFrame frame{items[i]->name, places[i].x, places[i].y, part.w, part.h};
                // The offset and whole size are set only for a trimmed frame. A 64 x 64 frame
                // visible in 40 x 50 pixels from (10, 6) gets ox 10, oy 6, ow 64 and oh 64.
                if (part.x != 0 || part.y != 0 || part.w != items[i]->w || part.h != items[i]->h) {
                    frame.ox = part.x, frame.oy = part.y, frame.ow = items[i]->w, frame.oh = items[i]->h;
                }
                frames.push_back(frame);
            }
            // The frame list is written only after its texture was saved, so a failed picture
            // leaves the previous list in place.
            if (!savePicture(texture.surface(), root + "/" + sheet + ".png", &error) ||
                !kavtools::writeFileAtomically(root + "/" + sheet + ".plist", kavtools::writeFrameList(frames),
                                               &error)) {
                std::fprintf(stderr, "kav-artgen: %s\n", error.c_str());
                status = 1;
            }
        }
    }
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return status;
}
