// Where a picture is opaque, found once when its pixels are decoded: per row, the runs of fully
// opaque pixels long enough to be worth knowing. A renderer copies a part of a picture that
// lies within them without blending (the blend of an opaque pixel is the pixel itself).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

struct Image;

class OpaqueRuns {
public:
    // Shorter runs are not kept: a part of a picture so narrow costs little to blend.
    static constexpr int kShortestRun = 8;
    // The runs of `image`; null when it has none.
    static std::shared_ptr<const OpaqueRuns> find(const Image& image);
    // True when every pixel of [x, x + w) × [y, y + h) is opaque (false for an empty rectangle).
    bool covers(int x, int y, int w, int h) const;
    // Bytes held (figures, tests).
    size_t bytes() const { return rowStart_.size() * sizeof(uint32_t) + runs_.size() * sizeof(uint16_t); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> rowStart_; // index in runs_ of each row's first run; one more at the end
    std::vector<uint16_t> runs_;     // begin, end (exclusive) of each run, in order along its row
};

} // namespace stage
