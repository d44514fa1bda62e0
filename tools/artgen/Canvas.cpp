// Canvas drawing through SDL's software renderer (deterministic: no GPU, no threads).
#include "artgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace kavart {

// Draws shapes, text and specks into a 32-bit image in memory, with helpers that make and adjust
// its colours. A canvas owns a surface and a software renderer that draws into it; most shapes
// come down to rows of fillRect or triangles from fillPolygon, blended over what is already there.
// The renderer may hold drawing back in a queue, so code that reads or writes the pixels directly
// flushes it first. Text gets its faces from a Fonts cache, which chooses between two font files
// for each string and keeps ownership of every font it hands out.
Rgba parseColor(const std::string& hex, Rgba fallback) {
    // Digits come without a prefix: "ff8000" gives 255, 128, 0 and full alpha, and a leading #
    // makes the length wrong and yields the fallback.
    if (hex.size() != 6 && hex.size() != 8) return fallback;
    // Reads two hex digits from position i, or gives -1, which no real byte can equal, so one bad
    // digit rejects the whole colour.
    auto byte = [&](size_t i) -> int {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char ch = hex[k];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    Rgba c;
    int r = byte(0), g = byte(2), b = byte(4), a = hex.size() == 8 ? byte(6) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return fallback;
    c.r = static_cast<Uint8>(r);
    c.g = static_cast<Uint8>(g);
    c.b = static_cast<Uint8>(b);
    c.a = static_cast<Uint8>(a);
    return c;
}

// Up to 1 the factor scales towards black, above 1 it moves towards white, reached at 2. A channel
// of 100 becomes 50 at 0.5 and 177 at 1.5. Alpha is kept, and the clamp covers factors outside 0
// to 2.
Rgba shade(Rgba c, double f) {
    auto ch = [&](Uint8 v) -> Uint8 {
        double x = f <= 1 ? v * f : v + (255 - v) * (f - 1);
        return static_cast<Uint8>(std::clamp(x, 0.0, 255.0));
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

Rgba withAlpha(Rgba c, Uint8 a) {
    c.a = a;
    return c;
}

Fonts::~Fonts() {
    for (auto& f : fonts_)
        if (f.second) TTF_CloseFont(f.second);
}

// Size and outline are part of the key because they are settings of the font object itself;
// sharing one object would change text drawn elsewhere.
TTF_Font* Fonts::open(const std::string& path, int size, int outline) {
    std::string key = path + "@" + std::to_string(size) + "/" + std::to_string(outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    // A failed open is stored as null too, so a missing file is tried only once per size and
    // outline.
    fonts_[key] = f;
    return f;
}

// Picks one face for the whole string: a single character missing from the Latin face moves all of
// it to the fallback, so a line never mixes faces. The result is null only when neither face
// opens.
TTF_Font* Fonts::get(int size, int outline, const std::string& text) {
    TTF_Font* latin = open(latin_, size, outline);
    if (!latin) return open(fallback_, size, outline);
    // Decode the UTF-8 text and check that the Latin face has every character.
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        Uint32 cp = b;
        // The lead byte's high bits give the sequence length; a byte that fits no pattern counts
        // as one character, so the loop always moves on.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (len > 1) {
            // Keeps the lead byte's payload bits, then adds six from each following byte: E4 B8 AD
            // starts as 4 and ends as 4E2D. The bound on i + k stops a cut-off sequence from
            // reading past the text.
            cp = b & (0x7F >> len);
            for (int k = 1; k < len && i + k < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += len;
        // Control characters such as a newline are skipped, or text of several lines would fall
        // back for no visible reason.
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(latin, cp)) {
            TTF_Font* fb = open(fallback_, size, outline);
            return fb ? fb : latin;
        }
    }
    return latin;
}

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    // Starts fully transparent, so art can later be laid over another canvas.
    SDL_FillRect(surface_, nullptr, 0);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

Canvas::~Canvas() {
    // The renderer goes first because it draws into the surface.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

// Flushes so the pixels include everything drawn so far. The canvas still owns the surface, so
// callers must not free it, and should ask again after more drawing.
SDL_Surface* Canvas::surface() {
    SDL_RenderFlush(renderer_);
    return surface_;
}

void Canvas::setColor(Rgba c) { SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a); }

void Canvas::clear(Rgba c) {
    // Without the flush, shapes queued earlier could land on top of the cleared image. The fill
    // then replaces pixels, alpha included, where fillRect would blend.
    SDL_RenderFlush(renderer_);
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, c.a));
}

void Canvas::fillRect(float x, float y, float w, float h, Rgba c) {
    // Other shapes rely on this check: a row that rounds to no width, or a side bar of a frame
    // lower than twice its thickness, is simply dropped.
    if (w <= 0 || h <= 0) return;
    setColor(c);
    SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(renderer_, &r);
}

void Canvas::strokeRect(float x, float y, float w, float h, float t, Rgba c) {
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    // The side bars run between the top and bottom ones, so a translucent colour is not blended
    // twice at the corners.
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void Canvas::gradientRect(float x, float y, float w, float h, Rgba top, Rgba bottom) {
    int rows = static_cast<int>(std::ceil(h));
    for (int i = 0; i < rows; ++i) {
        double f = rows > 1 ? static_cast<double>(i) / (rows - 1) : 0;
        Rgba c{static_cast<Uint8>(top.r + (bottom.r - top.r) * f), static_cast<Uint8>(top.g + (bottom.g - top.g) * f),
               static_cast<Uint8>(top.b + (bottom.b - top.b) * f), static_cast<Uint8>(top.a + (bottom.a - top.a) * f)};
        // The last row takes what is left of a fractional height: 2.5 gives rows of 1, 1 and 0.5.
        fillRect(x, y + i, w, std::min(1.0f, h - i), c);
    }
}

void Canvas::fillRoundRect(float x, float y, float w, float h, float r, Rgba c) {
    fillRoundRectGradient(x, y, w, h, r, c, c);
}

void Canvas::fillRoundRectGradient(float x, float y, float w, float h, float r, Rgba top, Rgba bottom) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap.
    r = std::min({r, w / 2, h / 2});
    int rows = static_cast<int>(std::round(h));
    for (int i = 0; i < rows; ++i) {
        float yy = i + 0.5f;
        float inset = 0;
        // The inset comes from the circle's equation at the row's centre. With radius 10, the
        // first row has yy 0.5 and inset 10 - sqrt(100 - 90.25), about 6.9; a box 40 wide then
        // starts 7 in and is 26 wide.
        if (yy < r)
            inset = r - std::sqrt(std::max(0.0f, r * r - (r - yy) * (r - yy)));
        else if (yy > h - r)
            inset = r - std::sqrt(std::max(0.0f, r * r - (yy - (h - r)) * (yy - (h - r))));
        double f = rows > 1 ? static_cast<double>(i) / (rows - 1) : 0;
        Rgba c{static_cast<Uint8>(top.r + (bottom.r - top.r) * f), static_cast<Uint8>(top.g + (bottom.g - top.g) * f),
               static_cast<Uint8>(top.b + (bottom.b - top.b) * f), static_cast<Uint8>(top.a + (bottom.a - top.a) * f)};
        fillRect(std::round(x + inset), y + i, std::round(w - 2 * inset), 1, c);
    }
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    int top = static_cast<int>(std::floor(cy - ry)), bottom = static_cast<int>(std::ceil(cy + ry));
    for (int y = top; y < bottom; ++y) {
        float dy = (y + 0.5f - cy) / ry;
        // Rows are sampled at their centre, and the rounded-out range can include one that misses
        // the ellipse; the square root below would then get a negative number.
        if (dy * dy > 1) continue;
        float half = rx * std::sqrt(1 - dy * dy);
        fillRect(std::round(cx - half), static_cast<float>(y), std::round(2 * half), 1, c);
    }
}

void Canvas::fillCircle(float cx, float cy, float r, Rgba c) { fillEllipse(cx, cy, r, r, c); }

void Canvas::strokeCircle(float cx, float cy, float r, float t, Rgba c) {
    // Bigger circles get more segments to stay smooth: radius 5 uses 24, radius 40 uses 80.
    const int n = std::max(24, static_cast<int>(r * 2));
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), t, c);
    }
}

// Splits the shape into a fan of triangles from the first point, four points giving 0-1-2 and
// 0-2-3. This fills convex outlines correctly; a hollow one may spill over its edge.
void Canvas::fillPolygon(const float* xy, int points, Rgba c) {
    if (points < 3) return;
    std::vector<SDL_Vertex> v;
    SDL_Color col{c.r, c.g, c.b, c.a};
    for (int i = 1; i + 1 < points; ++i) {
        v.push_back({{xy[0], xy[1]}, col, {0, 0}});
        v.push_back({{xy[2 * i], xy[2 * i + 1]}, col, {0, 0}});
        v.push_back({{xy[2 * i + 2], xy[2 * i + 3]}, col, {0, 0}});
    }
    SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void Canvas::fillTriangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c) {
    float xy[6] = {x0, y0, x1, y1, x2, y2};
    fillPolygon(xy, 3, c);
}

void Canvas::line(float x0, float y0, float x1, float y1, float t, Rgba c) {
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    // Too short to have a usable direction, and dividing by a zero length must be avoided, so it
    // becomes a dot.
    if (len < 0.01f) {
        fillCircle(x0, y0, t / 2, c);
        return;
    }
    // Half the thickness along the line's normal. From (0,0) to (10,0) at thickness 4 this is
    // (0,2), giving corners (0,2), (10,2), (10,-2) and (0,-2).
    float nx = -dy / len * t / 2, ny = dx / len * t / 2;
    float xy[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny};
    fillPolygon(xy, 4, c);
    // Round ends also close the gaps where the segments of a thick strokeCircle meet.
    if (t >= 3) {
        fillCircle(x0, y0, t / 2, c);
        fillCircle(x1, y1, t / 2, c);
    }
}

// Shrinks the text from the given size until its widest line and total height fit, then draws the
// lines centred on (cx, cy). Returns the size settled on, so a caller can reuse it for matching
// labels; empty text returns the size unchanged.
int Canvas::text(Fonts& fonts, const std::string& s, float cx, float cy, float maxW, float maxH, int size, Rgba color,
                 int outline, Rgba outlineColor) {
    if (s.empty()) return size;
    std::vector<std::string> lines;
    std::stringstream in(s);
    std::string l;
    while (std::getline(in, l, '\n')) lines.push_back(l);
    for (; size >= 6; --size) {
        // The whole string is passed, not one line, so every line is measured and drawn in the
        // same face.
        TTF_Font* f = fonts.get(size, 0, s);
        if (!f) return size;
        int widest = 0;
        for (const auto& ln : lines) {
            int tw = 0, th = 0;
            TTF_SizeUTF8(f, ln.c_str(), &tw, &th);
            // Measured without the outline, which adds its width on both sides.
            widest = std::max(widest, tw + 2 * outline);
        }
        int lineH = TTF_FontLineSkip(f);
        if (widest <= maxW && lineH * static_cast<int>(lines.size()) <= maxH + 2) break;
    }
    // Reached when even size 6 does not fit, or when the given size was smaller: the text is drawn
    // at 6 and may overflow the box.
    if (size < 6) size = 6;
    TTF_Font* f = fonts.get(size, 0, s);
    TTF_Font* fo = outline > 0 ? fonts.get(size, outline, s) : nullptr;
    if (!f) return size;
    int lineH = TTF_FontLineSkip(f);
    float y = cy - lineH * static_cast<float>(lines.size()) / 2;
    for (const auto& ln : lines) {
        if (!ln.empty()) {
            auto blit = [&](TTF_Font* font, Rgba c, int shift) {
                SDL_Surface* t = TTF_RenderUTF8_Blended(font, ln.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
                if (!t) return;
                SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, t);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
                SDL_FRect dst{std::round(cx - t->w / 2.0f) - shift, std::round(y) - shift, static_cast<float>(t->w),
                              static_cast<float>(t->h)};
                SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
                SDL_DestroyTexture(tex);
                SDL_FreeSurface(t);
            };
            if (fo) blit(fo, outlineColor, 0);
            blit(f, color, fo ? -outline : 0);
        }
        // Blank lines draw nothing but still take up their height.
        y += lineH;
    }
    return size;
}

void Canvas::draw(Canvas& other, float x, float y, bool flipX, bool flipY) {
    // The texture copies the other canvas's pixels, so its queued drawing has to reach them first.
    SDL_RenderFlush(other.renderer_);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, other.surface_);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_FRect dst{x, y, static_cast<float>(other.w_), static_cast<float>(other.h_)};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_DestroyTexture(tex);
}

void Canvas::drawStretched(Canvas& other, float x, float y, float w, float h) {
    SDL_RenderFlush(other.renderer_);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, other.surface_);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Smooths the pixels when the target size differs from the canvas's own.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
}

// Scatters single pixels from a seeded generator, so the same seed and canvas size give the same
// positions. The canvas must not be empty, as both sides are used as divisors.
void Canvas::speckle(unsigned seed, int count, Rgba c) {
    SDL_RenderFlush(renderer_);
    unsigned s = seed * 2654435761u + 12345u;
    for (int i = 0; i < count; ++i) {
        s = s * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat in short cycles in this kind of generator.
        int x = static_cast<int>((s >> 8) % static_cast<unsigned>(w_));
        s = s * 1664525u + 1013904223u;
        int y = static_cast<int>((s >> 8) % static_cast<unsigned>(h_));
        // The pitch is in bytes and a pixel takes four, hence the division.
        Uint32* px = static_cast<Uint32*>(surface_->pixels) + y * (surface_->pitch / 4) + x;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*px, surface_->format, &r, &g, &b, &a);
        // Specks stay on nearly opaque art and off clear or soft edges, so count is an upper
        // limit.
        if (a < 200) continue;
        fillRect(static_cast<float>(x), static_cast<float>(y), 1, 1, c);
    }
}

} // namespace kavart
