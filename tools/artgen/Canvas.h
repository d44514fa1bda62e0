// A drawing surface for the art generator: an RGBA picture with a software renderer, simple
// shapes, gradients and TrueType text in the game's font.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace kavart {

struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 255;
};

// Parses "rrggbb" or "rrggbbaa"; `fallback` on anything else.
Rgba parseColor(const std::string& hex, Rgba fallback);
// The colour scaled towards black (f < 1) or white (f > 1).
Rgba shade(Rgba c, double f);
Rgba withAlpha(Rgba c, Uint8 a);

// The fonts of the pictures at the sizes they need: a face with Latin letters, and the game's
// font for the characters the first one lacks.
class Fonts {
public:
    Fonts(std::string latin, std::string fallback) : latin_(std::move(latin)), fallback_(std::move(fallback)) {}
    ~Fonts();
    // The face that can draw all of `text` at `size` points (with an outline of `outline`
    // pixels); null if no font can be opened.
    TTF_Font* get(int size, int outline = 0, const std::string& text = "");

private:
    TTF_Font* open(const std::string& path, int size, int outline);
    std::string latin_, fallback_;
    std::map<std::string, TTF_Font*> fonts_;
};

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int w() const { return w_; }
    int h() const { return h_; }
    // The picture, with every pending drawing done.
    SDL_Surface* surface();

    void clear(Rgba c);
    void fillRect(float x, float y, float w, float h, Rgba c);
    void strokeRect(float x, float y, float w, float h, float t, Rgba c);
    // Vertical gradient from `top` to `bottom`.
    void gradientRect(float x, float y, float w, float h, Rgba top, Rgba bottom);
    void fillRoundRect(float x, float y, float w, float h, float r, Rgba c);
    void fillRoundRectGradient(float x, float y, float w, float h, float r, Rgba top, Rgba bottom);
    void fillCircle(float cx, float cy, float r, Rgba c);
    void fillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void strokeCircle(float cx, float cy, float r, float t, Rgba c);
    // A convex polygon given as x0, y0, x1, y1, ...
    void fillPolygon(const float* xy, int points, Rgba c);
    void fillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c);
    // A line of thickness t with round ends.
    void line(float x0, float y0, float x1, float y1, float t, Rgba c);
    // Text centred on (cx, cy), shrunk until it fits maxW × maxH; an outline of `outline` pixels
    // in `outlineColor` when outline > 0. Line feeds start new lines. Returns the size used.
    int text(Fonts& fonts, const std::string& s, float cx, float cy, float maxW, float maxH, int size, Rgba color,
             int outline = 0, Rgba outlineColor = {0, 0, 0, 255});
    // Draws `other` at (x, y), optionally mirrored.
    void draw(Canvas& other, float x, float y, bool flipX = false, bool flipY = false);
    // Draws `other` stretched into the rectangle (x, y, w, h).
    void drawStretched(Canvas& other, float x, float y, float w, float h);
    // Deterministic speckles of colour `c` over the whole canvas where it is already painted.
    void speckle(unsigned seed, int count, Rgba c);

private:
    void setColor(Rgba c);
    int w_, h_;
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

} // namespace kavart
