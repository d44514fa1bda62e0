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

// Places the frames (2 pixels apart) on shelves sorted by height, tallest first. Every width from
// the widest frame up to twice the square root of the area is tried (in steps of 4 pixels) and
// the one giving the smallest texture is kept (the narrower on a tie), so the result depends on
// the frames alone. Returns the places in input order and the texture size.
std::vector<PackPlace> shelfPack(const std::vector<PackInput>& frames, int* texW, int* texH);

} // namespace kavart
