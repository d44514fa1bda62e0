// A tiny deterministic music synthesiser: chord progression, bass, pad, melody and drums.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kavtools {

struct TrackSpec {
    std::string file; // output path below the asset folder
    int sampleRate = 22050;
    double tempo = 100; // beats per minute
    int root = 60;      // MIDI note of the key's tonic
    bool minor = false;
    std::vector<int> progression = {0, 5, 3, 4}; // scale degrees, one chord per bar
    int bars = 8;
    uint32_t seed = 1;
    bool drums = false;
    std::string lead = "bell"; // bell, square or flute
    double volume = 0.5;
};

// Parses `track <file> key=value ...` lines; false and `error` on an unknown key or bad value.
bool parseTrackSpecs(const std::string& text, std::vector<TrackSpec>* specs, std::string* error);

// Renders the track as mono samples in -1..1; the same spec always gives the same samples.
std::vector<float> renderTrack(const TrackSpec& spec);

} // namespace kavtools
