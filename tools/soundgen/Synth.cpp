// Music rendering: every voice is additive synthesis with a short attack and a decay, mixed and
// soft-clipped. Randomness comes from a seeded linear congruential generator.
#include "soundgen/Synth.h"

#include <cmath>
#include <sstream>

namespace kavtools {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Lcg {
    uint32_t s;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    double unit() { return (next() & 0xFFFF) / 65536.0; }
};

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

int scaleNote(const TrackSpec& s, int degree) {
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* sc = s.minor ? minor : major;
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - octave * 7;
    return s.root + octave * 12 + sc[d];
}

// Adds one note to the buffer.
void addNote(std::vector<float>& buf, int rate, double start, double length, double hz, double amp,
             const std::string& timbre) {
    size_t a = static_cast<size_t>(start * rate);
    size_t n = static_cast<size_t>(length * rate);
    double attack = timbre == "pad" ? 0.08 : 0.01;
    for (size_t i = 0; i < n && a + i < buf.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double env = t < attack ? t / attack
                                : std::exp(-(t - attack) * (timbre == "pad"    ? 1.5
                                                            : timbre == "bass" ? 3.0
                                                                               : 4.0));
        double tail = length - t;
        if (tail < 0.02) env *= tail / 0.02; // no click at the end of the note
        double ph = 2 * kPi * hz * t;
        double v;
        if (timbre == "square") {
            v = std::sin(ph) + std::sin(3 * ph) / 3 + std::sin(5 * ph) / 5;
            v *= 0.6;
        } else if (timbre == "flute") {
            v = std::sin(ph) + 0.2 * std::sin(2 * ph) + 0.05 * std::sin(4 * ph + 0.3 * std::sin(2 * kPi * 5 * t));
        } else if (timbre == "bass") {
            v = std::sin(ph) + 0.3 * std::sin(2 * ph);
        } else if (timbre == "pad") {
            v = std::sin(ph) + 0.15 * std::sin(2 * ph);
        } else { // bell
            v = std::sin(ph) + 0.4 * std::sin(2.76 * ph) * std::exp(-t * 6) +
                0.2 * std::sin(5.4 * ph) * std::exp(-t * 9);
        }
        buf[a + i] += static_cast<float>(amp * env * v);
    }
}

void addDrum(std::vector<float>& buf, int rate, double start, int kind, Lcg& rng) {
    size_t a = static_cast<size_t>(start * rate);
    double len = kind == 0 ? 0.25 : kind == 1 ? 0.18 : 0.05;
    size_t n = static_cast<size_t>(len * rate);
    for (size_t i = 0; i < n && a + i < buf.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double v;
        if (kind == 0) { // kick: falling sine
            double hz = 110 * std::exp(-t * 18) + 45;
            v = std::sin(2 * kPi * hz * t) * std::exp(-t * 14) * 0.9;
        } else if (kind == 1) { // snare: noise burst and a tone
            v = ((rng.unit() * 2 - 1) * 0.6 + 0.3 * std::sin(2 * kPi * 190 * t)) * std::exp(-t * 22);
        } else { // hat
            v = (rng.unit() * 2 - 1) * 0.25 * std::exp(-t * 80);
        }
        buf[a + i] += static_cast<float>(v);
    }
}

} // namespace

bool parseTrackSpecs(const std::string& text, std::vector<TrackSpec>* specs, std::string* error) {
    specs->clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream w(line);
        std::string kw;
        if (!(w >> kw)) continue;
        auto fail = [&](const std::string& what) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        TrackSpec s;
        if (kw != "track" || !(w >> s.file)) return fail("expected: track <file> key=value ...");
        std::string kv;
        while (w >> kv) {
            size_t eq = kv.find('=');
            if (eq == std::string::npos) return fail("expected key=value: " + kv);
            std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
            try {
                if (k == "tempo")
                    s.tempo = std::stod(v);
                else if (k == "root")
                    s.root = std::stoi(v);
                else if (k == "scale")
                    s.minor = v == "minor";
                else if (k == "bars")
                    s.bars = std::stoi(v);
                else if (k == "seed")
                    s.seed = static_cast<uint32_t>(std::stoul(v));
                else if (k == "drums")
                    s.drums = v == "1";
                else if (k == "lead")
                    s.lead = v;
                else if (k == "volume")
                    s.volume = std::stod(v);
                else if (k == "rate")
                    s.sampleRate = std::stoi(v);
                else if (k == "progression") {
                    s.progression.clear();
                    std::istringstream p(v);
                    std::string d;
                    while (std::getline(p, d, ',')) s.progression.push_back(std::stoi(d));
                } else {
                    return fail("unknown key " + k);
                }
            } catch (...) {
                return fail("bad value for " + k);
            }
        }
        if (s.tempo < 30 || s.tempo > 300 || s.bars < 1 || s.bars > 64 || s.progression.empty() ||
            s.sampleRate < 8000 || s.sampleRate > 48000)
            return fail("value out of range");
        specs->push_back(s);
    }
    return true;
}

std::vector<float> renderTrack(const TrackSpec& s) {
    const double beat = 60.0 / s.tempo;
    const double total = s.bars * 4 * beat;
    std::vector<float> buf(static_cast<size_t>(total * s.sampleRate), 0.0f);
    Lcg rng{s.seed * 2654435761u + 1};
    int last = 4;
    for (int bar = 0; bar < s.bars; ++bar) {
        int chord = s.progression[bar % s.progression.size()];
        double t0 = bar * 4 * beat;
        // Pad: the triad, held for the bar.
        for (int k = 0; k < 3; ++k)
            addNote(buf, s.sampleRate, t0, 4 * beat, midiToHz(scaleNote(s, chord + 2 * k)), 0.10, "pad");
        // Bass: root on every beat, fifth on the off beats of the second half.
        for (int b = 0; b < 4; ++b) {
            int deg = (b == 2) ? chord + 4 : chord;
            addNote(buf, s.sampleRate, t0 + b * beat, beat * 0.9, midiToHz(scaleNote(s, deg) - 24), 0.30, "bass");
        }
        // Melody: eighth notes walking near chord tones, a rest now and then.
        for (int e = 0; e < 8; ++e) {
            if (rng.unit() < 0.2 && e != 0) continue;
            int step = static_cast<int>(rng.next() % 5) - 2;
            int target = chord + 7 + ((e % 2 == 0) ? 2 * static_cast<int>(rng.next() % 3) : step);
            last = (last + target) / 2 + (e % 2 == 0 ? 0 : step % 2);
            if (last < chord + 4) last = chord + 4;
            if (last > chord + 12) last = chord + 12;
            double len = (rng.unit() < 0.3 ? 2 : 1) * beat / 2;
            addNote(buf, s.sampleRate, t0 + e * beat / 2, len, midiToHz(scaleNote(s, last)), 0.22, s.lead);
        }
        if (s.drums) {
            for (int b = 0; b < 4; ++b) {
                addDrum(buf, s.sampleRate, t0 + b * beat, b % 2 == 0 ? 0 : 1, rng);
                addDrum(buf, s.sampleRate, t0 + b * beat + beat / 2, 2, rng);
            }
        }
    }
    for (auto& v : buf) v = static_cast<float>(std::tanh(v * s.volume * 1.6));
    return buf;
}

} // namespace kavtools
