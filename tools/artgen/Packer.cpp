// Shelf packing: tallest frames first, left to right, a new shelf when a row is full; the width
// that wastes least is searched for.
#include "artgen/Packer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kavart {
namespace {

constexpr int kPad = 2;

// The height of the texture when the frames (in `order`) are shelved into `width`; fills `places`.
int shelve(const std::vector<PackInput>& frames, const std::vector<size_t>& order, int width,
           std::vector<PackPlace>& places) {
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        if (x > 0 && x + frames[i].w > width) {
            x = 0;
            y += shelf + kPad;
            shelf = 0;
        }
        places[i] = {x, y};
        x += frames[i].w + kPad;
        shelf = std::max(shelf, frames[i].h);
    }
    return std::max(1, y + shelf);
}

} // namespace

std::vector<PackPlace> shelfPack(const std::vector<PackInput>& frames, int* texW, int* texH) {
    long long area = 0;
    int widest = 1;
    for (const auto& f : frames) {
        area += static_cast<long long>(f.w + kPad) * (f.h + kPad);
        widest = std::max(widest, f.w);
    }
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (frames[a].h != frames[b].h) return frames[a].h > frames[b].h;
        return frames[a].name < frames[b].name;
    });
    const int last = std::max(widest, static_cast<int>(2 * std::sqrt(static_cast<double>(area))) + 4);
    std::vector<PackPlace> places(frames.size()), trial(frames.size());
    long long bestArea = -1;
    int bestW = widest, bestH = 1;
    for (int width = widest; width <= last; width += 4) {
        const int height = shelve(frames, order, width, trial);
        // The texture is only as wide as the widest shelf.
        int used = 1;
        for (size_t i = 0; i < frames.size(); ++i) used = std::max(used, trial[i].x + frames[i].w);
        const long long a = static_cast<long long>(used) * height;
        if (bestArea < 0 || a < bestArea) {
            bestArea = a;
            bestW = used;
            bestH = height;
            places = trial;
        }
    }
    *texW = bestW;
    *texH = bestH;
    return places;
}

} // namespace kavart
