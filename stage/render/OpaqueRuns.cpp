// Opaque runs: one pass over the alpha bytes; a query walks the rows of its rectangle and looks
// for the one run of each that would hold it.
#include "stage/render/OpaqueRuns.h"

#include <algorithm>

#include "stage/render/Image.h"

namespace stage {

std::shared_ptr<const OpaqueRuns> OpaqueRuns::find(const Image& image) {
    if (image.empty() || image.width > 65535 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        return nullptr;
    }
    auto found = std::make_shared<OpaqueRuns>();
    found->width_ = image.width;
    found->height_ = image.height;
    found->rowStart_.reserve(static_cast<size_t>(image.height) + 1);
    const uint8_t* alpha = image.rgba.data() + 3;
    for (int y = 0; y < image.height; ++y) {
        found->rowStart_.push_back(static_cast<uint32_t>(found->runs_.size()));
        int x = 0;
        while (x < image.width) {
            while (x < image.width && alpha[4 * x] != 255) ++x;
            const int begin = x;
            while (x < image.width && alpha[4 * x] == 255) ++x;
            if (x - begin >= kShortestRun) {
                found->runs_.push_back(static_cast<uint16_t>(begin));
                found->runs_.push_back(static_cast<uint16_t>(x));
            }
        }
        alpha += static_cast<size_t>(image.width) * 4;
    }
    found->rowStart_.push_back(static_cast<uint32_t>(found->runs_.size()));
    if (found->runs_.empty()) return nullptr;
    found->runs_.shrink_to_fit();
    return found;
}

bool OpaqueRuns::covers(int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width_ || y + h > height_) return false;
    for (int row = y; row < y + h; ++row) {
        const uint16_t* first = runs_.data() + rowStart_[static_cast<size_t>(row)];
        const uint16_t* last = runs_.data() + rowStart_[static_cast<size_t>(row) + 1];
        // The run that would hold x: the last one beginning at or before it.
        const size_t count = static_cast<size_t>(last - first) / 2;
        size_t lo = 0, hi = count;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (first[2 * mid] <= x)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == 0) return false;
        const uint16_t* run = first + 2 * (lo - 1);
        if (run[1] < x + w) return false;
    }
    return true;
}

} // namespace stage
