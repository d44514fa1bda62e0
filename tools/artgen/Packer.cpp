// Shelf packing: tallest frames first, left to right, a new shelf when a row is full.
#include "artgen/Packer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kavart {

std::vector<PackPlace> shelfPack(const std::vector<PackInput>& frames, int* texW, int* texH) {
  const int pad = 2;
  long long area = 0;
  int widest = 1;
  for (const auto& f : frames) {
    area += static_cast<long long>(f.w + pad) * (f.h + pad);
    widest = std::max(widest, f.w + pad);
  }
  int width = 64;
  while (width < widest || static_cast<long long>(width) * width < area * 1.15) width *= 2;
  std::vector<size_t> order(frames.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (frames[a].h != frames[b].h) return frames[a].h > frames[b].h;
    return frames[a].name < frames[b].name;
  });
  std::vector<PackPlace> places(frames.size());
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    if (x + frames[i].w > width) {
      x = 0;
      y += shelf + pad;
      shelf = 0;
    }
    places[i] = {x, y};
    x += frames[i].w + pad;
    shelf = std::max(shelf, frames[i].h);
  }
  *texW = width;
  *texH = std::max(1, y + shelf);
  return places;
}

}  // namespace kavart
