// Volumes of the audio engines: a fraction of full loudness, 0 to 1.
#pragma once
#include <cmath>

namespace stage {

// The volume clamped to 0..1 (NaN counts as 0).
inline float clampVolume(float volume) {
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

} // namespace stage
