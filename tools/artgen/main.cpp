// kav-artgen: draws every sprite sheet, picture and digit atlas of the art manifest and writes
// them below the asset folder (sheets as a frame list plus a PNG texture).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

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

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Encodes a surface as PNG or JPEG (by the file's extension) and replaces the file atomically.
bool savePicture(SDL_Surface* surface, const std::string& path, std::string* error) {
  std::string scratch = path + ".enc" + std::to_string(::getpid());
  std::string dir = path.substr(0, path.find_last_of('/'));
  std::string bytes;
  if (!kavtools::writeFileAtomically(scratch, "", error)) return false;
  int rc = endsWith(path, ".jpg") ? IMG_SaveJPG(surface, scratch.c_str(), 90) : IMG_SavePNG(surface, scratch.c_str());
  bool ok = rc == 0 && kavtools::readWholeFile(scratch, &bytes);
  ::unlink(scratch.c_str());
  if (!ok) {
    if (error) *error = path + ": " + SDL_GetError();
    return false;
  }
  return kavtools::writeFileAtomically(path, bytes, error);
}

}  // namespace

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
  if (SDL_Init(0) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "kav-artgen: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  int status = 0;
  {
    kavart::Fonts fonts(argv[2], argv[3]);
    if (!fonts.get(20)) {
      std::fprintf(stderr, "kav-artgen: cannot open the fonts %s, %s\n", argv[2], argv[3]);
      return 1;
    }
    const std::string root = argv[4];
    std::map<std::string, std::vector<const kavtools::ArtItem*>> bySheet;
    for (const auto& item : manifest.items) {
      if (item.kind == kavtools::ArtKind::Frame) {
        bySheet[item.sheet].push_back(&item);
        continue;
      }
      int w = item.kind == kavtools::ArtKind::Atlas ? item.w * 11 : item.w;
      kavart::Canvas canvas(w, item.h);
      if (!kavart::drawRecipe(canvas, item, fonts, &error) || !savePicture(canvas.surface(), root + "/" + item.name, &error)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], item.line, error.c_str());
        status = 1;
      }
    }
    for (const auto& sheet : manifest.sheets) {
      const auto& items = bySheet[sheet];
      std::vector<std::unique_ptr<kavart::Canvas>> canvases;
      std::vector<kavart::PackInput> inputs;
      for (const auto* item : items) {
        canvases.push_back(std::make_unique<kavart::Canvas>(item->w, item->h));
        if (!kavart::drawRecipe(*canvases.back(), *item, fonts, &error)) {
          std::fprintf(stderr, "%s:%d: %s\n", argv[1], item->line, error.c_str());
          status = 1;
        }
        inputs.push_back({item->name, item->w, item->h});
      }
      int tw = 0, th = 0;
      std::vector<kavart::PackPlace> places = kavart::shelfPack(inputs, &tw, &th);
      kavart::Canvas texture(tw, th);
      std::vector<kavtools::SheetFrame> frames;
      for (size_t i = 0; i < items.size(); ++i) {
        SDL_Surface* src = canvases[i]->surface();
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_Rect dst{places[i].x, places[i].y, items[i]->w, items[i]->h};
        SDL_BlitSurface(src, nullptr, texture.surface(), &dst);
        frames.push_back({items[i]->name, places[i].x, places[i].y, items[i]->w, items[i]->h});
      }
      if (!savePicture(texture.surface(), root + "/" + sheet + ".png", &error) ||
          !kavtools::writeFileAtomically(root + "/" + sheet + ".plist", kavtools::writeFrameList(frames), &error)) {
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
