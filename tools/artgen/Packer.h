// Shelf packing of frames into one sheet texture.
#pragma once
#include <string>
#include <vector>

namespace kavart {

struct PackInput {
  std::string name;
  int w = 0, h = 0;
};

struct PackPlace {
  int x = 0, y = 0;
};

// Places the frames (2 pixels apart) on shelves sorted by height, in a texture whose width is the
// smallest power of two that keeps it roughly square; returns the places in input order and the
// texture size.
std::vector<PackPlace> shelfPack(const std::vector<PackInput>& frames, int* texW, int* texH);

}  // namespace kavart
