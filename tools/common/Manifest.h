// The art manifest: every sprite sheet with its frames, every standalone picture and every
// digit atlas the game names, each with its size in pixels (1 pixel = 1 design point) and the
// drawing recipe the art generator uses.
//
//   sheet <path>                         frames below go to <path>.plist + <path>.png
//   frame <name> <w>x<h> <recipe> [key=value ...]
//   frames <pattern> <first>..<last> <w>x<h> <recipe> [key=value ...]   (printf %d/%0Nd pattern)
//   picture <file> <w>x<h> <recipe> [key=value ...]                       (.png or .jpg)
//   pictures <pattern> <first>..<last> <w>x<h> <recipe> [key=value ...]
//   atlas <file> <glyph w>x<glyph h> <recipe> [key=value ...]            (glyphs "0123456789:")
//
// Values with spaces are quoted: text="Log in". An expanded pattern gives each item the number
// `n`, its place `step` (0-based) and the count `steps`.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace kavtools {

enum class ArtKind { Frame, Picture, Atlas };

struct ArtItem {
    ArtKind kind = ArtKind::Frame;
    std::string name;  // frame name, or file path below the asset folder
    std::string sheet; // frames: the sheet path without extension
    int w = 0, h = 0;  // frame or picture size; atlases: one glyph
    std::string recipe;
    std::map<std::string, std::string> params;
    int number = 0, step = 0, steps = 1; // place within an expanded pattern
    int line = 0;                        // manifest line
};

struct Manifest {
    std::vector<std::string> sheets; // in manifest order
    std::vector<ArtItem> items;
};

// The glyphs of every digit atlas, in order.
constexpr const char* kAtlasGlyphs = "0123456789:";

// Expands a printf pattern with one integer conversion (%d, %02d, %003d ...) for `n`.
std::string expandPattern(const std::string& pattern, int n);

// Parses a manifest; false and `error` (with the line) on a syntax error, a duplicate name or a
// frame outside a sheet.
bool parseManifest(const std::string& text, Manifest* manifest, std::string* error);

// A parameter of an item, or `fallback`.
std::string param(const ArtItem& item, const std::string& key, const std::string& fallback = "");

} // namespace kavtools
