// The drawing recipes. Every picture is plain and readable: framed buttons carry their caption
// word, panels and bars are simple shapes in a warm wood-and-parchment palette, icons show a
// symbol and a short word, heads are varied faces.
#include "artgen/Recipes.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "artgen/Fighter.h"

namespace kavart {
namespace {

using kavtools::ArtItem;
using kavtools::param;
constexpr float kPi = 3.14159265f;

// Shared palette. The wood, gold and parchment tones serve mainly as the fallbacks that recipes
// hand to color(), so changing one here recolours the manifest entries that name no colour of
// their own. kInk and kWhite are also drawn directly as outlines and lettering.
const Rgba kInk{40, 26, 20, 255};
const Rgba kWhite{255, 255, 255, 255};
const Rgba kGold{236, 190, 80, 255};
const Rgba kWood{150, 96, 50, 255};
const Rgba kParchment{240, 222, 178, 255};

// Reads a manifest value without ever failing the picture. std::stof takes the number at the front
// and ignores what follows, so "12px" gives 12. It throws when there is no number or when it
// doesn't fit a float, and both cases end in the fallback. Besides numParam, rInput and rScene
// call this on single pieces cut out of a longer list.
float toNumber(const std::string& v, float fallback) {
    try {
        return v.empty() ? fallback : std::stof(v);
    } catch (...) {
        return fallback;
    }
}

// The fallback belongs to the calling recipe, so the same key can start from a different colour in
// each one: "color" is blue in rButton and wood in rRoller.
Rgba color(const ArtItem& it, const char* key, Rgba fallback) { return parseColor(param(it, key), fallback); }

std::string label(const ArtItem& it) {
    std::string t = param(it, "text");
    // A pattern's number can be put into its label with {n}.
    size_t p = t.find("{n}");
    // The 3 is the length of "{n}". Just the first mark is replaced: with number 7, "Level {n}"
    // becomes "Level 7", while a second {n} would stay in the text as it is.
    if (p != std::string::npos) t.replace(p, 3, std::to_string(it.number));
    return t;
}

// Centres the item's label in the box x, y, w, h. An empty label draws nothing, so callers need
// not test for it first. The width handed on is 90% of the box, which keeps the word off the frame
// around it.
void caption(Canvas& c, const ArtItem& it, Fonts& f, float x, float y, float w, float h, Rgba fg, Rgba outline) {
    std::string t = label(it);
    if (t.empty()) return;
    // Without a "size" parameter the letters follow the height of the box: a box 40 pixels high
    // asks for 24 (24.8 cut down to a whole number).
    int size = static_cast<int>(numParam(it, "size", h * 0.62f));
    c.text(f, t, x + w / 2, y + h / 2, w * 0.9f, h, size, fg, 2, outline);
}

// ---- symbols drawn inside icons ------------------------------------------------------------

void symbol(Canvas& c, const std::string& s, float x, float y, float r, Rgba col) {
    // Symbols are laid out in units of r around the centre (x, y), with y growing downwards, and
    // fill roughly a square of side 2r. Some ignore col in part or entirely: the coin keeps its
    // own golds and the sword its steel and wood. A name that matches no branch draws nothing and
    // raises no error.
    Rgba dark = shade(col, 0.55f);
    if (s == "coin") {
        c.fillCircle(x, y, r, Rgba{200, 150, 30, 255});
        c.fillCircle(x, y, r * 0.8f, Rgba{250, 210, 60, 255});
        c.fillRect(x - r * 0.15f, y - r * 0.5f, r * 0.3f, r, Rgba{200, 150, 30, 255});
    } else if (s == "gem" || s == "stone") {
        // Five corners as x, y pairs, clockwise from the top. The lighter triangle and the line
        // across the widest part are laid over the body afterwards, so the three calls must keep
        // their order.
        float xy[10] = {x,     y - r,         x + r * 0.9f, y - r * 0.25f, x + r * 0.55f,
                        y + r, x - r * 0.55f, y + r,        x - r * 0.9f,  y - r * 0.25f};
        c.fillPolygon(xy, 5, col);
        c.fillTriangle(x, y - r, x + r * 0.9f, y - r * 0.25f, x, y, shade(col, 1.4f));
        c.line(x - r * 0.9f, y - r * 0.25f, x + r * 0.9f, y - r * 0.25f, 1.5f, dark);
    } else if (s == "potion") {
        c.fillRect(x - r * 0.2f, y - r, r * 0.4f, r * 0.5f, Rgba{220, 220, 230, 255});
        c.fillCircle(x, y + r * 0.2f, r * 0.75f, col);
        c.fillCircle(x - r * 0.25f, y, r * 0.2f, Rgba{255, 255, 255, 180});
    } else if (s == "scroll" || s == "book") {
        c.fillRect(x - r * 0.8f, y - r * 0.7f, r * 1.6f, r * 1.4f, Rgba{245, 230, 190, 255});
        c.strokeRect(x - r * 0.8f, y - r * 0.7f, r * 1.6f, r * 1.4f, 2, dark);
        for (int k = 0; k < 3; ++k)
            c.line(x - r * 0.5f, y - r * 0.3f + k * r * 0.3f, x + r * 0.5f, y - r * 0.3f + k * r * 0.3f, 1.5f, col);
    } else if (s == "star") {
        float xy[20];
        for (int k = 0; k < 10; ++k) {
            // Ten corners, 36 degrees apart, alternate between the full radius (even k) and 45% of
            // it (odd k). Since y grows downwards, starting at -pi/2 puts the first corner at the
            // top: k = 0 gives (x, y - r).
            float a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? r * 0.45f : r;
            xy[2 * k] = x + rr * std::cos(a);
            xy[2 * k + 1] = y + rr * std::sin(a);
        }
        // The outline is concave, so it is filled as ten triangles that meet in the centre, which
        // needs no concave polygon fill. The % 20 closes the ring: for k = 9 the second corner is
        // read from indices 0 and 1, the first point again.
        for (int k = 0; k < 10; ++k)
            c.fillTriangle(x, y, xy[2 * k], xy[2 * k + 1], xy[(2 * k + 2) % 20], xy[(2 * k + 3) % 20], col);
    } else if (s == "heart") {
        // The two circles overlap slightly in the middle, so no gap opens between the lobes. The
        // triangle's top edge reaches 0.92r to each side, at a height where the circles reach
        // about 0.93r, so the slanted sides carry on from the lobes without a visible step. Change
        // these factors together.
        c.fillCircle(x - r * 0.45f, y - r * 0.2f, r * 0.5f, col);
        c.fillCircle(x + r * 0.45f, y - r * 0.2f, r * 0.5f, col);
        c.fillTriangle(x - r * 0.92f, y - r * 0.05f, x + r * 0.92f, y - r * 0.05f, x, y + r * 0.9f, col);
    } else if (s == "sword" || s == "knife") {
        // The blade runs from the lower left to the upper right. The short wooden line crosses it
        // at a right angle near the lower end and is drawn second, so it lies over the blade as a
        // guard.
        c.line(x - r * 0.7f, y + r * 0.7f, x + r * 0.7f, y - r * 0.7f, r * 0.28f, Rgba{210, 215, 225, 255});
        c.line(x - r * 0.55f, y + r * 0.2f, x - r * 0.2f, y + r * 0.55f, r * 0.2f, kWood);
    } else if (s == "shield") {
        float xy[10] = {x - r * 0.8f, y - r * 0.8f, x + r * 0.8f, y - r * 0.8f, x + r * 0.7f, y + r * 0.1f, x,
                        y + r,        x - r * 0.7f, y + r * 0.1f};
        c.fillPolygon(xy, 5, col);
        c.line(x, y - r * 0.7f, x, y + r * 0.8f, 2, dark);
    } else if (s == "flame") {
        c.fillCircle(x, y + r * 0.3f, r * 0.65f, Rgba{255, 110, 20, 255});
        c.fillTriangle(x - r * 0.6f, y + r * 0.1f, x + r * 0.6f, y + r * 0.1f, x, y - r, Rgba{255, 110, 20, 255});
        c.fillCircle(x, y + r * 0.45f, r * 0.35f, Rgba{255, 220, 80, 255});
    } else if (s == "bolt") {
        // Six corners of a concave zigzag, again as x, y pairs. The first two triangles are the
        // upper and the lower arm. The last two share the edge from corner 2 to corner 5 (indices
        // 4, 5 and 10, 11) and fill the middle between the arms.
        float xy[12] = {x + r * 0.2f, y - r, x - r * 0.6f, y + r * 0.1f,  x - r * 0.05f, y + r * 0.1f,
                        x - r * 0.2f, y + r, x + r * 0.6f, y - r * 0.15f, x + r * 0.05f, y - r * 0.15f};
        c.fillTriangle(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], col);
        c.fillTriangle(xy[6], xy[7], xy[8], xy[9], xy[10], xy[11], col);
        c.fillTriangle(xy[4], xy[5], xy[10], xy[11], xy[0], xy[1], col);
        c.fillTriangle(xy[4], xy[5], xy[10], xy[11], xy[6], xy[7], col);
    } else if (s == "drop") {
        // At the height of the triangle's base the circle is about 0.57r wide to each side, and
        // the base takes 0.55r, so the corners stay hidden inside the circle and the drop keeps a
        // smooth outline. The flame above is built the same way.
        c.fillCircle(x, y + r * 0.3f, r * 0.6f, col);
        c.fillTriangle(x - r * 0.55f, y + r * 0.1f, x + r * 0.55f, y + r * 0.1f, x, y - r, col);
    } else if (s == "leaf") {
        c.fillEllipse(x, y, r * 0.5f, r * 0.9f, col);
        c.line(x, y - r * 0.8f, x, y + r, 1.5f, dark);
    } else if (s == "bag" || s == "box") {
        c.fillRoundRect(x - r * 0.8f, y - r * 0.5f, r * 1.6f, r * 1.4f, r * 0.3f, col);
        c.strokeCircle(x, y - r * 0.55f, r * 0.35f, 2.5f, dark);
        c.fillRect(x - r * 0.8f, y, r * 1.6f, 2, dark);
    } else if (s == "crown") {
        float xy[10] = {x - r,        y + r * 0.6f, x - r,        y - r * 0.4f, x,
                        y + r * 0.1f, x + r,        y - r * 0.4f, x + r,        y + r * 0.6f};
        c.fillPolygon(xy, 5, col);
        // The polygon dips to y + 0.1r in its middle. This triangle stands on the height of that
        // dip and rises to y - 0.8r, giving a middle point taller than the two outer ones at y -
        // 0.4r.
        c.fillTriangle(x - r * 0.5f, y + r * 0.1f, x, y - r * 0.8f, x + r * 0.5f, y + r * 0.1f, col);
    } else if (s == "flag") {
        c.line(x - r * 0.6f, y - r, x - r * 0.6f, y + r, 2.5f, kWood);
        c.fillTriangle(x - r * 0.6f, y - r, x + r * 0.8f, y - r * 0.5f, x - r * 0.6f, y, col);
    } else if (s == "people" || s == "person") {
        c.fillCircle(x, y - r * 0.45f, r * 0.38f, col);
        c.fillEllipse(x, y + r * 0.55f, r * 0.7f, r * 0.5f, col);
        if (s == "people") {
            c.fillCircle(x - r * 0.7f, y - r * 0.3f, r * 0.28f, shade(col, 0.8f));
            c.fillCircle(x + r * 0.7f, y - r * 0.3f, r * 0.28f, shade(col, 0.8f));
        }
    } else if (s == "chat") {
        c.fillRoundRect(x - r, y - r * 0.7f, r * 2, r * 1.2f, r * 0.4f, col);
        // The bubble ends at y + 0.5r and the tail starts at y + 0.4r. The overlap of 0.1r keeps a
        // seam from showing between them.
        c.fillTriangle(x - r * 0.5f, y + r * 0.4f, x - r * 0.1f, y + r * 0.4f, x - r * 0.6f, y + r, col);
    } else if (s == "mail") {
        c.fillRect(x - r, y - r * 0.65f, r * 2, r * 1.3f, Rgba{250, 245, 230, 255});
        c.line(x - r, y - r * 0.65f, x, y + r * 0.1f, 2, dark);
        c.line(x + r, y - r * 0.65f, x, y + r * 0.1f, 2, dark);
        c.strokeRect(x - r, y - r * 0.65f, r * 2, r * 1.3f, 2, dark);
    } else if (s == "up") {
        c.fillTriangle(x - r * 0.8f, y, x + r * 0.8f, y, x, y - r, col);
        c.fillRect(x - r * 0.35f, y, r * 0.7f, r * 0.9f, col);
    } else if (s == "question") {
        c.strokeCircle(x, y, r * 0.9f, 2, col);
    } else if (s == "fist") {
        c.fillRoundRect(x - r * 0.7f, y - r * 0.5f, r * 1.4f, r * 1.1f, r * 0.3f, Rgba{250, 212, 168, 255});
        for (int k = 0; k < 3; ++k)
            c.line(x - r * 0.4f + k * r * 0.4f, y - r * 0.45f, x - r * 0.4f + k * r * 0.4f, y, 1.5f, dark);
    } else if (s == "clock") {
        c.fillCircle(x, y, r * 0.9f, Rgba{250, 250, 240, 255});
        c.strokeCircle(x, y, r * 0.9f, 2, dark);
        c.line(x, y, x, y - r * 0.6f, 2, dark);
        c.line(x, y, x + r * 0.45f, y, 2, dark);
    } else if (s == "lock") {
        // The ring must come before the body: it reaches down to about y + 0.15r, and the body,
        // starting at y - 0.2r, covers its lower part, so what remains looks like a shackle.
        c.strokeCircle(x, y - r * 0.3f, r * 0.45f, 3, dark);
        c.fillRoundRect(x - r * 0.7f, y - r * 0.2f, r * 1.4f, r * 1.1f, 3, col);
    }
}

// ---- frames, panels and pieces ---------------------------------------------------------------

void roundedFrame(Canvas& c, float x, float y, float w, float h, float r, Rgba fill, Rgba border, float t) {
    // The border is a complete rounded shape, and the fill is laid over it t pixels further in, so
    // the order makes the frame: swapped, the border would lie on top of the fill. An inner radius
    // of r - t keeps the band equally wide round the corners. It is held at 0 for borders thicker
    // than the radius, such as t = 3 with r = 2.
    c.fillRoundRect(x, y, w, h, r, border);
    c.fillRoundRectGradient(x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0f, r - t), shade(fill, 1.15f),
                            shade(fill, 0.85f));
}

bool rButton(Canvas& c, const ArtItem& it, Fonts& f) {
    Rgba col = color(it, "color", Rgba{70, 130, 190, 255});
    roundedFrame(c, 1, 1, c.w() - 2.0f, c.h() - 2.0f, c.h() * 0.3f, col, kInk, 2);
    // The shine goes on after the frame and before the symbol and the caption, so it brightens the
    // button without veiling the word.
    c.fillRoundRect(5, 4, c.w() - 10.0f, c.h() * 0.3f, c.h() * 0.15f, Rgba{255, 255, 255, 60});
    std::string sym = param(it, "symbol");
    // Without a symbol the caption starts at 4 and ends 4 pixels before the right edge, so it is
    // centred on the button.
    float textX = 4;
    if (!sym.empty()) {
        // Symbol and text start are both measured in button heights and have to fit each other. In
        // a button 40 pixels high the symbol is centred at x = 22 with radius 12, so it ends at
        // 34, and the caption box begins at 36.
        symbol(c, sym, c.h() * 0.55f, c.h() / 2.0f, c.h() * 0.3f, color(it, "symbolcolor", kGold));
        textX = c.h() * 0.9f;
    }
    caption(c, it, f, textX, 3, c.w() - textX - 4, c.h() - 6.0f, color(it, "fg", kWhite), shade(col, 0.4f));
    return true;
}

bool rHalf(Canvas& c, const ArtItem& it, Fonts&) {
    // The left half of a button: rounded on the left, open on the right, where its mirror joins.
    Rgba col = color(it, "color", Rgba{70, 130, 190, 255});
    float r = numParam(it, "radius", c.h() * 0.4f);
    // The shape is made wider than the canvas so that its right-hand rounding falls outside and
    // the cut edge stays straight. With a 60 by 40 canvas the radius is 16 and the shape runs from
    // 1 to 79: its right corners begin at 63, past the edge at 60. The fill on the next line is
    // widened for the same reason.
    c.fillRoundRect(1, 1, c.w() + r + 2, c.h() - 2.0f, r, kInk);
    c.fillRoundRectGradient(3, 3, c.w() + r, c.h() - 6.0f, r - 2, shade(col, 1.2f), shade(col, 0.8f));
    // gloss=0 for tall panel halves, where a shine across the top would lie over the entries.
    if (param(it, "gloss") != "0")
        c.fillRoundRect(7, 5, c.w() + r, c.h() * 0.28f, c.h() * 0.14f, Rgba{255, 255, 255, 55});
    return true;
}

bool rCaption(Canvas& c, const ArtItem& it, Fonts& f) {
    // pill=1 lays a translucent pill under the word, so it reads as a button on its own too.
    if (param(it, "pill") == "1")
        c.fillRoundRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), c.h() / 2.0f,
                        Rgba{20, 40, 70, 110});
    // With an empty label this leaves just the pill, or an untouched canvas when there is no pill
    // either, and the recipe still reports success.
    caption(c, it, f, 0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), color(it, "fg", kWhite),
            color(it, "outline", kInk));
    return true;
}

bool rPanel(Canvas& c, const ArtItem& it, Fonts& f) {
    Rgba fill = color(it, "color", kParchment);
    Rgba border = color(it, "border", kWood);
    float r = numParam(it, "radius", 10), t = numParam(it, "border_width", 3);
    // The "alpha" parameter replaces the transparency of the fill and leaves the border's alone.
    // Without it the fill colour's own alpha stays. The value has to lie between 0 and 255,
    // because a float outside the range of Uint8 has no defined conversion.
    fill.a = static_cast<Uint8>(numParam(it, "alpha", fill.a));
    roundedFrame(c, 0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), r, fill, border, t);
    // The inner line keeps 4 pixels from the border on each side. With a border of 3 it starts at
    // 7 and is 14 pixels narrower and lower than the canvas, which is the 2 * t + 8 taken off
    // here.
    if (param(it, "inner") == "1")
        c.strokeRect(t + 4, t + 4, c.w() - 2 * t - 8, c.h() - 2 * t - 8, 1.5f, withAlpha(border, 160));
    // The label is drawn directly and not through caption(), because text_y can move it up or
    // down, for instance to sit as a heading over an empty panel. The size here starts from a
    // fixed 20 and does not grow with the panel.
    if (!label(it).empty()) {
        float ty = numParam(it, "text_y", c.h() / 2.0f);
        int size = static_cast<int>(numParam(it, "size", 20));
        c.text(f, label(it), c.w() / 2.0f, ty, c.w() - 12.0f, c.h() - 8.0f, size, color(it, "fg", kInk));
    }
    return true;
}

bool rHalfPanel(Canvas& c, const ArtItem& it, Fonts&) {
    // Upper half of a symmetric pop-up panel: rounded at the top, open at the bottom edge.
    Rgba fill = color(it, "color", Rgba{60, 40, 30, 230});
    float r = 14;
    // Adding r to the height pushes the lower rounding below the canvas, so the sides run straight
    // to the bottom edge. The fill is extended too and covers the gold there, which leaves a
    // border of 3 pixels on the top and the sides and none along the edge where the other half
    // joins.
    c.fillRoundRect(0, 0, static_cast<float>(c.w()), c.h() + r, r, kGold);
    c.fillRoundRectGradient(3, 3, c.w() - 6.0f, c.h() + r, r - 3, shade(fill, 1.3f), fill);
    return true;
}

bool rRibbon(Canvas& c, const ArtItem& it, Fonts& f) {
    Rgba col = color(it, "color", Rgba{170, 40, 40, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    c.fillTriangle(0, h * 0.2f, w * 0.12f, h * 0.2f, w * 0.12f, h * 0.9f, shade(col, 0.6f));
    c.fillTriangle(0, h * 0.2f, w * 0.06f, h * 0.55f, 0, h * 0.9f, Rgba{0, 0, 0, 0});
    c.fillTriangle(w, h * 0.2f, w * 0.88f, h * 0.2f, w * 0.88f, h * 0.9f, shade(col, 0.6f));
    // The plate comes after the tails and hides their inner ends. On a ribbon 200 pixels wide the
    // tails reach in to x = 24 and the plate begins at 14, so 14 pixels of tail stay visible on
    // each side.
    roundedFrame(c, w * 0.07f, 1, w * 0.86f, h - 6, 6, col, kGold, 2);
    caption(c, it, f, w * 0.09f, 2, w * 0.82f, h - 8, color(it, "fg", Rgba{255, 240, 200, 255}), shade(col, 0.35f));
    return true;
}

bool rIcon(Canvas& c, const ArtItem& it, Fonts& f) {
    Rgba col = color(it, "color", Rgba{90, 110, 150, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    roundedFrame(c, 1, 1, w - 2, h - 2, 8, col, shade(col, 0.45f), 2);
    std::string text = label(it);
    // A word takes the lower part of the icon, so the symbol is then fitted into the upper 72%. In
    // a 64 by 64 icon with a word, its radius is about 14.7 around y = 24 and the word is centred
    // near y = 52. Without a word the radius grows to about 20.5 and the symbol moves to the
    // middle.
    float symH = text.empty() ? h : h * 0.72f;
    symbol(c, param(it, "symbol", "star"), w / 2, symH / 2 + 1, std::min(w, symH) * 0.32f,
           color(it, "symbolcolor", kGold));
    if (!text.empty()) c.text(f, text, w / 2, h * 0.82f, w - 4, h * 0.3f, static_cast<int>(h * 0.24f), kWhite, 1, kInk);
    return true;
}

bool rHead(Canvas& c, const ArtItem& it, Fonts&) {
    // Portraits: skin, hair and clothes vary with the number; 13 and up have long hair.
    int n = static_cast<int>(numParam(it, "face", static_cast<float>(it.number)));
    static const Rgba skins[] = {
        {250, 212, 168, 255}, {236, 190, 150, 255}, {210, 160, 120, 255}, {180, 210, 150, 255}};
    static const Rgba hairs[] = {{44, 32, 28, 255},  {120, 70, 30, 255}, {230, 200, 90, 255},
                                 {90, 90, 100, 255}, {170, 40, 30, 255}, {60, 60, 150, 255}};
    static const Rgba cloth[] = {{226, 112, 38, 255}, {60, 120, 200, 255}, {80, 160, 80, 255},
                                 {160, 60, 160, 255}, {200, 50, 60, 255},  {90, 90, 90, 255}};
    bool girl = n >= 13;
    bool monster = param(it, "monster") == "1";
    // The look depends on n alone, so a face comes out the same in every picture that uses it. For
    // n = 7 the indices are skin 1, hair (35 + 1) % 6 = 0 and shirt (49 + 2) % 6 = 3. Because n %
    // 3 stops at 2, the fourth, greenish skin is left to monsters. n must not be negative, as %
    // would then give a negative index.
    Rgba skin = monster ? skins[3] : skins[n % 3], hair = hairs[(n * 5 + 1) % 6], shirt = cloth[(n * 7 + 2) % 6];
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    c.fillRoundRectGradient(0, 0, w, h, 8, Rgba{250, 240, 210, 255}, Rgba{200, 180, 140, 255});
    c.fillEllipse(w / 2, h * 1.02f, w * 0.42f, h * 0.3f, shirt);
    // Long hair is laid down before the face and shows behind it. The cap of hair two lines on
    // comes after the face and covers the forehead. Swapping them would hide the face or lose the
    // hairline.
    if (girl) c.fillEllipse(w / 2, h * 0.5f, w * 0.36f, h * 0.36f, hair);
    c.fillCircle(w / 2, h * 0.46f, w * 0.28f, skin);
    c.fillEllipse(w / 2, h * 0.26f, w * 0.3f, h * 0.14f, hair);
    if (monster) {
        c.fillTriangle(w * 0.25f, h * 0.28f, w * 0.33f, h * 0.26f, w * 0.22f, h * 0.06f, Rgba{240, 240, 220, 255});
        c.fillTriangle(w * 0.75f, h * 0.28f, w * 0.67f, h * 0.26f, w * 0.78f, h * 0.06f, Rgba{240, 240, 220, 255});
    }
    c.fillCircle(w * 0.4f, h * 0.47f, w * 0.035f, kInk);
    c.fillCircle(w * 0.6f, h * 0.47f, w * 0.035f, kInk);
    c.line(w * 0.42f, h * 0.6f, w * 0.58f, h * 0.6f, 2, Rgba{170, 60, 60, 255});
    // Extra marks that tell similar faces apart. The dark stroke over one eye goes to 1, 5 and 9,
    // since higher matches have long hair. The red band goes to 3, 8, 13 and so on, and lies over
    // the hair because it is drawn after it.
    if (n % 4 == 1 && !girl) c.line(w * 0.34f, h * 0.38f, w * 0.46f, h * 0.4f, 2, kInk);
    if (girl) c.fillCircle(w * 0.72f, h * 0.24f, w * 0.07f, Rgba{240, 90, 140, 255});
    if (!monster && n % 5 == 3) c.fillRect(w * 0.26f, h * 0.3f, w * 0.48f, h * 0.05f, Rgba{210, 30, 40, 255});
    c.strokeRect(0, 0, w, h, 1, Rgba{120, 90, 60, 255});
    return true;
}

bool rFrame(Canvas& c, const ArtItem& it, Fonts& f) {
    // An empty square or card frame (places for icons, head backs, plaques).
    Rgba col = color(it, "color", kWood);
    float t = numParam(it, "border_width", 3);
    Rgba fill = color(it, "fill", Rgba{0, 0, 0, 0});
    c.fillRoundRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), numParam(it, "radius", 6), col);
    c.fillRoundRect(t, t, c.w() - 2 * t, c.h() - 2 * t, std::max(0.0f, numParam(it, "radius", 6) - t),
                    Rgba{0, 0, 0, 0});
    // Clear the inside (the rounded fill above painted it); redraw it with the fill colour.
    SDL_Surface* s = c.surface();
    SDL_Rect inner{static_cast<int>(t), static_cast<int>(t), c.w() - 2 * static_cast<int>(t),
                   c.h() - 2 * static_cast<int>(t)};
    // SDL_FillRect stores the colour as it is, without blending, so a fill with alpha 0 really
    // makes the middle see-through. A blended drawing call with alpha 0 would leave the wood
    // colour standing. The label must come after this line or it would be wiped out.
    SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, fill.r, fill.g, fill.b, fill.a));
    if (!label(it).empty())
        c.text(f, label(it), c.w() / 2.0f, numParam(it, "text_y", c.h() / 2.0f), c.w() - 8.0f, c.h() / 2.0f,
               static_cast<int>(numParam(it, "size", 18)), color(it, "fg", kInk));
    return true;
}

bool rRing(Canvas& c, const ArtItem& it, Fonts&) {
    // A selection mark: a bright rounded outline (or a glow with glow=1).
    Rgba col = color(it, "color", Rgba{255, 230, 60, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    if (param(it, "glow") == "1") {
        // Eight ellipses shrink by an eighteenth of the width and height at a time while their
        // alpha rises from 18 to 60, so the glow is faint at the rim and strongest in the middle.
        // The last one still has half-axes of w / 9 and h / 9, so no size reaches zero.
        for (int k = 0; k < 8; ++k)
            c.fillEllipse(w / 2, h / 2, w / 2 - k * w / 18, h / 2 - k * h / 18,
                          withAlpha(col, static_cast<Uint8>(18 + k * 6)));
        return true;
    }
    float t = numParam(it, "border_width", 4);
    if (param(it, "round") == "1") {
        // The radius gives up half the stroke and one more pixel to keep the ring inside the
        // canvas: 64 pixels with a stroke of 4 give a radius of 29.
        c.strokeCircle(w / 2, h / 2, std::min(w, h) / 2 - t / 2 - 1, t, col);
        return true;
    }
    c.strokeRect(1, 1, w - 2, h - 2, t, col);
    c.strokeRect(1 + t, 1 + t, w - 2 - 2 * t, h - 2 - 2 * t, 1, withAlpha(kWhite, 180));
    return true;
}

bool rBand(Canvas& c, const ArtItem& it, Fonts& f) {
    // A horizontal section band that fades out at both ends.
    Rgba col = color(it, "color", Rgba{120, 70, 40, 255});
    int w = c.w();
    for (int x = 0; x < w; ++x) {
        // The strength e rises from 0 at either end to 1 over 15% of the width, by the distance to
        // the nearer end. In a band 200 pixels wide, x = 0 gives 0, x = 15 gives 0.5 and
        // everything from 30 to 169 gives 1. The band is drawn column by column because
        // gradientRect changes from top to bottom, while the fade runs sideways.
        float e = std::min(1.0f, std::min(x, w - 1 - x) / (w * 0.15f));
        c.gradientRect(static_cast<float>(x), 0, 1, static_cast<float>(c.h()),
                       withAlpha(shade(col, 1.3f), static_cast<Uint8>(col.a * e)),
                       withAlpha(shade(col, 0.8f), static_cast<Uint8>(col.a * e)));
    }
    if (!label(it).empty())
        caption(c, it, f, 0, 0, static_cast<float>(w), static_cast<float>(c.h()), color(it, "fg", kWhite), kInk);
    return true;
}

bool rLine(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", Rgba{150, 100, 60, 255});
    int w = c.w();
    for (int x = 0; x < w; ++x) {
        // The same fade as in rBand, here over 20% of the width at each end. The alpha is counted
        // from 255, so transparency given in the colour affects the dot in the middle but not the
        // line.
        float e = std::min(1.0f, std::min(x, w - 1 - x) / (w * 0.2f));
        c.fillRect(static_cast<float>(x), c.h() / 2.0f - 1, 1, 2, withAlpha(col, static_cast<Uint8>(255 * e)));
    }
    c.fillCircle(w / 2.0f, c.h() / 2.0f, c.h() / 2.0f, col);
    return true;
}

bool rCorner(Canvas& c, const ArtItem& it, Fonts&) {
    // Ornamental corner of the pop-up panel (drawn as the top-left corner).
    Rgba col = color(it, "color", kGold);
    float w = static_cast<float>(c.w());
    // Three discs on one centre, from large to small, since each covers the middle of the one
    // before. Both coordinates and the radii come from the width, so the canvas is expected to be
    // square.
    c.fillCircle(w / 2, w / 2, w / 2 - 1, shade(col, 0.6f));
    c.fillCircle(w / 2, w / 2, w / 2 - 3, col);
    c.fillCircle(w / 2, w / 2, w / 5, shade(col, 0.6f));
    return true;
}

bool rEdge(Canvas& c, const ArtItem& it, Fonts&) {
    // A straight stretchable edge of the pop-up panel (horizontal or vertical by its shape).
    Rgba col = color(it, "color", kGold);
    // The shading runs across the thin side, so stretching the edge along its length does not
    // change it. A square canvas counts as horizontal. The vertical case goes column by column: 7
    // pixels wide, the factor falls from 1.2 through 0.9 in the middle to 0.6. The max() there
    // avoids a division by zero when the edge is a single pixel wide.
    bool horizontal = c.w() >= c.h();
    if (horizontal)
        c.gradientRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), shade(col, 1.2f), shade(col, 0.6f));
    else
        for (int x = 0; x < c.w(); ++x)
            c.fillRect(static_cast<float>(x), 0, 1, static_cast<float>(c.h()),
                       shade(col, 1.2f - 0.6f * x / std::max(1, c.w() - 1)));
    return true;
}

bool rFill(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", Rgba{50, 32, 24, 215});
    c.gradientRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), shade(col, 1.15f), col);
    return true;
}

bool rParchment(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", kParchment);
    c.gradientRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), shade(col, 1.05f), shade(col, 0.9f));
    return true;
}

bool rQuarter(Canvas& c, const ArtItem& it, Fonts&) {
    // The upper-left quarter of a rectangular border: edges along the top and the left, a knot
    // in the corner; four mirrored copies make the whole border.
    Rgba col = color(it, "color", Rgba{150, 96, 50, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h()), t = numParam(it, "border_width", 5);
    c.fillRect(0, 0, w, t, col);
    c.fillRect(0, 0, t, h, col);
    // These thin inner lines run on to the right and the bottom edge of the canvas, as the border
    // does. If they stopped short, the border would show gaps where the mirrored quarters meet.
    c.fillRect(t + 3, t + 3, w - t - 3, 2, withAlpha(shade(col, 1.4f), 200));
    c.fillRect(t + 3, t + 3, 2, h - t - 3, withAlpha(shade(col, 1.4f), 200));
    // The knot stays within the corner of the border: the quarters are stretched unevenly, and a
    // larger knot would reach into the text that the border frames.
    c.fillCircle(t / 2 + 1, t / 2 + 1, t / 2 + 1, shade(col, 0.8f));
    // With the default border of 5 the knot is centred at 3.5 and spans 0 to 7, just clear of the
    // thin line that begins at 8. The gold disc has a radius of 2 and leaves a darker rim of 1.5
    // pixels.
    c.fillCircle(t / 2 + 1, t / 2 + 1, t / 2 - 0.5f, kGold);
    return true;
}

bool rRoller(Canvas& c, const ArtItem& it, Fonts&) {
    // A wooden scroll roller piece, shaded across its thin side.
    Rgba col = color(it, "color", kWood);
    bool vertical = c.h() > c.w();
    int across = vertical ? c.w() : c.h();
    for (int i = 0; i < across; ++i) {
        // Half a sine wave across the roller makes it look round: near 0 at both sides and near 1
        // in the middle, which gives shades from about 0.55 to 1.25. Adding 0.5 takes the value at
        // the pixel's centre, so both sides come out equally dark.
        float k = std::sin(kPi * (i + 0.5f) / across);
        Rgba s = shade(col, 0.55f + 0.7f * k);
        if (vertical)
            c.fillRect(static_cast<float>(i), 0, 1, static_cast<float>(c.h()), s);
        else
            c.fillRect(0, static_cast<float>(i), static_cast<float>(c.w()), 1, s);
    }
    if (param(it, "knob") == "1") {
        // A knob replaces the roller drawn above, so the canvas is emptied first. The lighter
        // discs move 2 and then 4 pixels up and to the left, as if lit from there. The radii come
        // from the width, which must exceed 10 pixels for the middle disc to have any size.
        c.clear(Rgba{0, 0, 0, 0});
        c.fillCircle(c.w() / 2.0f, c.h() / 2.0f, c.w() / 2.0f - 1, shade(col, 0.6f));
        c.fillCircle(c.w() / 2.0f - 2, c.h() / 2.0f - 2, c.w() / 2.0f - 5, col);
        c.fillCircle(c.w() / 2.0f - 4, c.h() / 2.0f - 4, c.w() / 6.0f, shade(col, 1.5f));
    }
    return true;
}

bool rOrnament(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", kGold);
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // The proportions choose the design: more than twice as wide as high gives the band, anything
    // else the curl. The diamonds stand one height apart, so a canvas of 100 by 20 gets five, at x
    // = 10, 30, 50, 70 and 90. A width that is no multiple of the height may cut the last one off.
    if (w > 2 * h) { // a band of small diamonds
        for (float x = h / 2; x < w; x += h) {
            float xy[8] = {x, 1, x + h / 2 - 1, h / 2, x, h - 1, x - h / 2 + 1, h / 2};
            c.fillPolygon(xy, 4, col);
        }
        c.fillRect(0, h / 2 - 1, w, 2, shade(col, 0.7f));
    } else { // a curl
        c.strokeCircle(w / 2, h / 2, std::min(w, h) / 2 - 3, 3, col);
        c.strokeCircle(w / 2 + 3, h / 2 + 3, std::min(w, h) / 4, 3, col);
        c.fillCircle(w / 2, h / 2, 3, col);
    }
    return true;
}

bool rCheckbox(Canvas& c, const ArtItem& it, Fonts&) {
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    if (param(it, "tick") == "1") {
        Rgba g{40, 190, 60, 255};
        // The tick is a picture of its own, drawn without the box. Both dark strokes come before
        // both green ones. Stroke by stroke, the dark edge of the second would cut across the
        // green of the first at the bend.
        c.line(w * 0.15f, h * 0.5f, w * 0.42f, h * 0.8f, w * 0.16f, kInk);
        c.line(w * 0.42f, h * 0.8f, w * 0.9f, h * 0.15f, w * 0.16f, kInk);
        c.line(w * 0.15f, h * 0.5f, w * 0.42f, h * 0.8f, w * 0.1f, g);
        c.line(w * 0.42f, h * 0.8f, w * 0.9f, h * 0.15f, w * 0.1f, g);
    } else {
        c.fillRoundRect(1, 1, w - 2, h - 2, 5, kInk);
        c.fillRoundRect(4, 4, w - 8, h - 8, 3, Rgba{255, 250, 235, 255});
    }
    return true;
}

bool rInput(Canvas& c, const ArtItem& it, Fonts& f) {
    // A light input field; optional row captions on its left (rows=2 with captions "a|b").
    // The fields can be placed where the screen's edit boxes lie: field_y="16|72" their centres
    // from the top, field_x and field_w their left edge and width, field_h their height.
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    int rows = static_cast<int>(numParam(it, "rows", 1));
    float capW = numParam(it, "caption_width", 0);
    std::string caps = label(it);
    // A single row fills the whole canvas and returns here, so the label and the field_ parameters
    // have no effect on it.
    if (rows <= 1) {
        c.fillRoundRect(0, 0, w, h, 6, Rgba{110, 80, 50, 255});
        c.fillRoundRect(2, 2, w - 4, h - 4, 5, Rgba{255, 252, 240, 255});
        return true;
    }
    roundedFrame(c, 0, 0, w, h, 10, Rgba{90, 60, 40, 220}, kGold, 2);
    // The rows share the height left after 4 pixels at the top and the bottom. For h = 88 and two
    // rows, rowH is 40, the default centres are 24 and 64, and the fields are 32 high.
    float rowH = (h - 8) / rows;
    std::string centres = param(it, "field_y");
    float fieldX = numParam(it, "field_x", capW), fieldW = numParam(it, "field_w", w - capW - 6);
    float fieldH = numParam(it, "field_h", rowH - 8);
    for (int r = 0; r < rows; ++r) {
        float cy = 4 + r * rowH + rowH / 2;
        // Each pass cuts the first entry off the list: "16|72" gives 16 to row 0 and leaves "72"
        // for row 1. At the last entry bar is npos, so substr takes all the rest and the list
        // becomes empty. Rows beyond the list, and entries that aren't numbers, keep the evenly
        // spaced centre.
        if (!centres.empty()) {
            size_t bar = centres.find('|');
            cy = toNumber(centres.substr(0, bar), cy);
            centres = bar == std::string::npos ? "" : centres.substr(bar + 1);
        }
        c.fillRoundRect(fieldX - 1, cy - fieldH / 2 - 1, fieldW + 2, fieldH + 2, 6, Rgba{110, 80, 50, 255});
        c.fillRoundRect(fieldX, cy - fieldH / 2, fieldW, fieldH, 5, Rgba{255, 252, 240, 255});
        // The captions are cut off in the same way, and one that is missing comes out empty. A
        // caption is centred in the space left of its field with 4 pixels to spare, so rows with
        // captions need a caption_width or field_x well above 4.
        size_t bar = caps.find('|');
        std::string cap = caps.substr(0, bar);
        caps = bar == std::string::npos ? "" : caps.substr(bar + 1);
        c.text(f, cap, fieldX / 2, cy, fieldX - 4, fieldH, static_cast<int>(numParam(it, "caption_size", 18)), kWhite,
               1, kInk);
    }
    return true;
}

bool rRow(Canvas& c, const ArtItem& it, Fonts&) {
    // A list row's background: a wooden plate with a bright edge. Its first `clear_left` pixels stay
    // see-through, so a row laid over the end of a title does not hide the title's last letters.
    Rgba col = color(it, "color", Rgba{60, 44, 32, 210});
    Rgba border = color(it, "border", kGold);
    // From here on w is the width that remains, and the plate, the shine and the lower line are
    // all placed from x. With clear_left = 30 on a canvas of 300, the plate covers 30 to 300. Any
    // new detail has to start from x too, or it would paint into the see-through strip.
    float x = numParam(it, "clear_left", 0), w = c.w() - x, h = static_cast<float>(c.h());
    float r = numParam(it, "radius", h * 0.3f);
    roundedFrame(c, x, 1, w, h - 2, r, col, border, 2);
    c.fillRoundRect(x + 6, 5, w - 12, h * 0.28f, r * 0.5f, Rgba{255, 255, 255, 36});
    c.fillRect(x + 14, h - 9, w - 28, 1, withAlpha(border, 120));
    return true;
}

bool rBadge(Canvas& c, const ArtItem& it, Fonts& f) {
    Rgba col = color(it, "color", Rgba{210, 40, 40, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // disc=<pixels> draws a smaller disc against the left edge, in a frame that stays as large as a
    // finger needs (a picture shown mirrored then carries its disc on the right).
    const float full = std::min(w, h);
    const std::string discParam = param(it, "disc");
    const float d = discParam.empty() ? full : std::min(full, static_cast<float>(std::atof(discParam.c_str())));
    // A disc of 20 in a frame of 44 gets its centre at 10.5 and a radius of 9.5, so it spans 1 to
    // 20 and sits against the left edge. It stays centred in height, and the label below is sized
    // from the disc, not from the frame.
    const float cx = discParam.empty() ? w / 2 : d / 2 + 0.5f;
    c.fillCircle(cx, h / 2, d / 2 - 0.5f, kWhite);
    c.fillCircle(cx, h / 2, d / 2 - 2, col);
    c.text(f, label(it), cx, h / 2, d - 2, d, static_cast<int>(d * 0.8f), kWhite);
    return true;
}

bool rHand(Canvas& c, const ArtItem&, Fonts&) {
    // A pointing hand, finger to the right.
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    Rgba skin{255, 220, 180, 255};
    // Palm and finger are each drawn in ink and then, slightly smaller, in skin colour. The
    // finger's ink comes after the palm's skin, so a thin dark line remains where the finger lies
    // over the palm.
    c.fillRoundRect(w * 0.05f, h * 0.25f, w * 0.5f, h * 0.6f, h * 0.2f, kInk);
    c.fillRoundRect(w * 0.08f, h * 0.29f, w * 0.44f, h * 0.52f, h * 0.18f, skin);
    c.fillRoundRect(w * 0.4f, h * 0.28f, w * 0.56f, h * 0.2f, h * 0.1f, kInk);
    c.fillRoundRect(w * 0.42f, h * 0.31f, w * 0.52f, h * 0.14f, h * 0.07f, skin);
    c.fillRect(0, h * 0.35f, w * 0.08f, h * 0.4f, Rgba{60, 120, 200, 255});
    return true;
}

bool rArrow(Canvas& c, const ArtItem& it, Fonts&) {
    // An arrow pointing left (its mirror points right).
    Rgba col = color(it, "color", kGold);
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // Both ink shapes come before the gold ones, otherwise the shaft's outline would cut through
    // the head. Head and shaft overlap between 50% and 55% of the width, which hides the joint.
    c.fillTriangle(1, h / 2, w * 0.55f, 1, w * 0.55f, h - 1, kInk);
    c.fillRect(w * 0.5f, h * 0.3f, w * 0.5f - 1, h * 0.4f, kInk);
    c.fillTriangle(4, h / 2, w * 0.53f, 4, w * 0.53f, h - 4, col);
    c.fillRect(w * 0.5f, h * 0.34f, w * 0.5f - 4, h * 0.32f, col);
    return true;
}

bool rSpinner(Canvas& c, const ArtItem& it, Fonts&) {
    // A ring of dots; the bright one moves with the frame number.
    float w = static_cast<float>(c.w());
    for (int k = 0; k < 8; ++k) {
        float a = k * kPi / 4;
        // Frame numbers count from 1, and the division spreads the eight positions over any number
        // of steps: with 12 steps, frame 1 lights dot 0, frame 4 dot 2 and frame 12 dot 7. The
        // max() guards against zero steps.
        int lit = ((it.number - 1) * 8 / std::max(1, it.steps)) % 8;
        // The number of places from the lit dot to dot k, going round. Adding 8 keeps it from
        // turning negative. The alpha then falls by 28 a place, from 255 for the lit dot to 59 for
        // d = 7.
        int d = (k - lit + 8) % 8;
        c.fillCircle(w / 2 + w * 0.35f * std::cos(a), w / 2 + w * 0.35f * std::sin(a), w * 0.08f + (d == 0 ? 2 : 0),
                     Rgba{255, 255, 255, static_cast<Uint8>(255 - d * 28)});
    }
    return true;
}

bool rLifebar(Canvas& c, const ArtItem&, Fonts&) {
    // Deep red, so that the white numbers written across it stand out.
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    c.fillRect(0, 0, w, h, kInk);
    c.gradientRect(1, 1, w - 2, h - 2, Rgba{196, 36, 30, 255}, Rgba{112, 8, 8, 255});
    c.fillRect(1, 1, w - 2, h / 4, Rgba{255, 255, 255, 40});
    return true;
}

bool rLogo(Canvas& c, const ArtItem& it, Fonts& f) {
    // The win or loss banner: a burst with a large word.
    Rgba col = color(it, "color", Rgba{240, 180, 40, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    for (int k = 0; k < 16; ++k) {
        // Sixteen rays start every 22.5 degrees and are half that wide, so rays and gaps are
        // equal. Their ends lie on an ellipse with the canvas's half-width and half-height, so the
        // burst fits any proportions.
        float a = k * kPi / 8, a2 = a + kPi / 16;
        c.fillTriangle(w / 2, h / 2, w / 2 + w * 0.5f * std::cos(a), h / 2 + h * 0.5f * std::sin(a),
                       w / 2 + w * 0.5f * std::cos(a2), h / 2 + h * 0.5f * std::sin(a2), withAlpha(col, 110));
    }
    c.fillEllipse(w / 2, h / 2, w * 0.42f, h * 0.3f, withAlpha(shade(col, 0.6f), 230));
    // The word stays inside the badge: where its line runs, the ellipse is narrower than at its middle.
    c.text(f, label(it), w / 2, h / 2, w * 0.66f, h * 0.42f, static_cast<int>(h * 0.36f), kWhite, 3, shade(col, 0.3f));
    return true;
}

bool rSparkle(Canvas& c, const ArtItem& it, Fonts& f) {
    // Level-up sparkles growing over the frames, with the word.
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // Growth from the first frame to the last: with 8 steps, step 0 gives 0.125 and step 7 gives
    // 1. The stars' distance grows with it from about 0.24 to 0.5 of the width, and their size
    // from 6.5 to 10. steps must not be zero.
    float k = (it.step + 1.0f) / it.steps;
    for (int s = 0; s < 10; ++s) {
        // 0.63 is about a tenth of a full turn, so the ten stars spread evenly round the centre,
        // and the 0.4 per step turns the ring from frame to frame. The 0.6 in the height below
        // flattens the circle into an ellipse.
        float a = s * 0.63f + it.step * 0.4f, r = (0.2f + 0.3f * k) * w;
        symbol(c, "star", w / 2 + r * std::cos(a), h / 2 + r * 0.6f * std::sin(a), 6 + 4 * k, Rgba{255, 240, 120, 230});
    }
    c.text(f, label(it), w / 2, h / 2, w * 0.9f, h * 0.5f, static_cast<int>(h * 0.32f), Rgba{255, 240, 120, 255}, 3,
           Rgba{170, 70, 0, 255});
    return true;
}

bool rEffect(Canvas& c, const ArtItem& it, Fonts& f) {
    // A screen effect: a coloured burst with the name of the move.
    Rgba col = color(it, "color", Rgba{255, 120, 40, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    for (int k = 0; k < 12; ++k) {
        // Twelve rays, one every 30 degrees and each 18 degrees wide, leave gaps of 12 degrees, so
        // this burst looks denser than the one in rLogo.
        float a = k * kPi / 6, a2 = a + kPi / 10;
        c.fillTriangle(w / 2, h / 2, w / 2 + w * 0.5f * std::cos(a), h / 2 + h * 0.5f * std::sin(a),
                       w / 2 + w * 0.5f * std::cos(a2), h / 2 + h * 0.5f * std::sin(a2), withAlpha(col, 150));
    }
    c.fillEllipse(w / 2, h / 2, w * 0.45f, h * 0.32f, withAlpha(shade(col, 0.5f), 220));
    std::string sym = param(it, "symbol");
    if (!sym.empty()) symbol(c, sym, w * 0.14f, h / 2, h * 0.28f, shade(col, 1.4f));
    // A symbol takes the left end, so the word moves 6% of the width to the right. At 300 by 60
    // the symbol spans about 25 to 59 and the word may use 60 to 276. Without a symbol the word is
    // centred.
    c.text(f, label(it), w / 2 + (sym.empty() ? 0 : w * 0.06f), h / 2, w * 0.72f, h * 0.5f, static_cast<int>(h * 0.34f),
           kWhite, 2, shade(col, 0.3f));
    return true;
}

bool rDigits(Canvas& c, const ArtItem& it, Fonts& f) {
    // A row of glyph cells "0123456789:"; the ':' cell holds the sign shown before a number.
    Rgba col = color(it, "color", kWhite);
    Rgba outline = color(it, "outline", kInk);
    std::string colon = param(it, "colon", "-");
    // The label puts glyphs a whole cell apart, so each glyph is drawn narrow and stretched to fill
    // its cell: the digits of a number then stand close together, as one figure.
    const int narrow = std::max(4, static_cast<int>(it.w * 0.62f));
    for (int g = 0; g < 11; ++g) {
        // The cells follow the character codes, in which ':' comes straight after '9', so a label
        // can find a cell by its distance from '0'. Cell 10 therefore stands for ':' but shows the
        // text of "colon", a minus sign unless the manifest names another.
        std::string s = g < 10 ? std::string(1, static_cast<char>('0' + g)) : colon;
        Canvas glyph(narrow, it.h);
        glyph.text(f, s, narrow / 2.0f, it.h / 2.0f, static_cast<float>(narrow), static_cast<float>(it.h),
                   static_cast<int>(it.h * 0.95f), col, 2, outline);
        c.drawStretched(glyph, static_cast<float>(g * it.w), 0, static_cast<float>(it.w), static_cast<float>(it.h));
    }
    return true;
}

bool rBuilding(Canvas& c, const ArtItem& it, Fonts& f) {
    // A house of the village: walls, a roof and a symbol over the door.
    Rgba wall = color(it, "color", Rgba{230, 200, 150, 255});
    Rgba roof = color(it, "roof", Rgba{170, 50, 40, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // Any shape other than "tower" or "arena" is drawn as the house. In each shape the dark parts
    // come before the lighter ones laid over them, and what is left uncovered forms the outline.
    std::string shape = param(it, "shape", "house");
    if (shape == "tower") {
        c.fillRect(w * 0.25f, h * 0.3f, w * 0.5f, h * 0.7f, kInk);
        c.fillRect(w * 0.27f, h * 0.31f, w * 0.46f, h * 0.68f, wall);
        c.fillTriangle(w * 0.15f, h * 0.32f, w * 0.85f, h * 0.32f, w * 0.5f, 2, roof);
    } else if (shape == "arena") {
        // Kept in the upper two thirds: the hub writes the champion's caption across the lower left.
        c.fillEllipse(w / 2, h * 0.52f, w * 0.48f, h * 0.17f, kInk);
        c.fillEllipse(w / 2, h * 0.52f, w * 0.46f, h * 0.155f, wall);
        c.fillRect(w * 0.1f, h * 0.26f, w * 0.8f, h * 0.26f, wall);
        c.strokeRect(w * 0.1f, h * 0.26f, w * 0.8f, h * 0.26f, 2, kInk);
        for (int k = 0; k < 5; ++k)
            c.fillRect(w * (0.16f + k * 0.15f), h * 0.3f, w * 0.06f, h * 0.18f, shade(wall, 0.7f));
        c.line(w / 2, h * 0.26f, w / 2, h * 0.03f, 3, kWood);
        c.fillTriangle(w / 2, h * 0.03f, w * 0.72f, h * 0.09f, w / 2, h * 0.16f, roof);
    } else {
        c.fillRect(w * 0.12f, h * 0.42f, w * 0.76f, h * 0.56f, kInk);
        c.fillRect(w * 0.14f, h * 0.44f, w * 0.72f, h * 0.53f, wall);
        c.fillTriangle(w * 0.02f, h * 0.46f, w * 0.98f, h * 0.46f, w * 0.5f, h * 0.04f, kInk);
        c.fillTriangle(w * 0.07f, h * 0.44f, w * 0.93f, h * 0.44f, w * 0.5f, h * 0.08f, roof);
        c.fillRect(w * 0.42f, h * 0.7f, w * 0.16f, h * 0.28f, kWood);
    }
    // Shared by the three shapes: the symbol goes on after the walls, a little higher on the
    // tower. Its size follows the shorter side, so a tall, narrow building doesn't get a symbol
    // wider than its wall.
    std::string sym = param(it, "symbol");
    if (!sym.empty())
        symbol(c, sym, w / 2, h * (shape == "tower" ? 0.55f : 0.58f), std::min(w, h) * 0.11f,
               color(it, "symbolcolor", kGold));
    if (!label(it).empty()) caption(c, it, f, 2, h * 0.8f, w - 4, h * 0.2f, kWhite, kInk);
    return true;
}

bool rSign(Canvas& c, const ArtItem& it, Fonts& f) {
    // A wooden name sign.
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    Rgba col = color(it, "color", Rgba{176, 118, 62, 255});
    c.fillRoundRect(0, 0, w, h, 5, kInk);
    c.fillRoundRectGradient(2, 2, w - 4, h - 4, 4, shade(col, 1.2f), shade(col, 0.8f));
    caption(c, it, f, 3, 1, w - 6, h - 2, color(it, "fg", Rgba{255, 245, 210, 255}), kInk);
    return true;
}

bool rHill(Canvas& c, const ArtItem& it, Fonts&) {
    // A hill with a flag of its kind's colour.
    Rgba col = color(it, "color", Rgba{100, 170, 80, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // Odd numbers move the peak from 55% to 40% of the width, so neighbouring hills don't look
    // alike. alt=1 does the same for an even number. An odd one can't be switched back.
    bool alt = it.number % 2 == 1 || param(it, "alt") == "1";
    float peak = alt ? w * 0.4f : w * 0.55f;
    c.fillTriangle(2, h - 2, w - 2, h - 2, peak, h * 0.18f, shade(col, 0.5f));
    c.fillTriangle(8, h - 4, w - 8, h - 4, peak, h * 0.22f, col);
    c.fillTriangle(peak - w * 0.1f, h * 0.38f, peak + w * 0.1f, h * 0.38f, peak, h * 0.22f, Rgba{250, 250, 250, 255});
    // The pole's foot is the peak of the coloured hill, at 22% of the height, so the two values
    // must change together or the flag would float or sink in.
    c.line(peak, h * 0.22f, peak, h * 0.02f, 3, kWood);
    c.fillTriangle(peak, h * 0.02f, peak + w * 0.16f, h * 0.07f, peak, h * 0.13f,
                   color(it, "flag", Rgba{220, 40, 40, 255}));
    return true;
}

bool rTower(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", Rgba{150, 150, 170, 255});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    int floors = 5;
    for (int k = 0; k < floors; ++k) {
        // The floors are stacked from the bottom, each 10% of the width narrower than the one
        // below and 4 pixels apart. At h = 200 a floor is 30 high and the tops lie at 170, 136,
        // 102, 68 and 34.
        float fw = w * (0.8f - k * 0.1f), fh = h * 0.15f, y = h - (k + 1) * fh - k * 4;
        c.fillRect((w - fw) / 2, y, fw, fh, kInk);
        c.fillRect((w - fw) / 2 + 2, y + 2, fw - 4, fh - 4, shade(col, 1.0f - k * 0.05f));
        // The roof's tip rises 10 pixels above its floor, and the next floor, drawn later and
        // starting 4 pixels up, covers most of it. The topmost tip lies at a quarter of the height
        // less 26, so a canvas lower than 104 pixels cuts it off.
        c.fillTriangle((w - fw) / 2 - 8, y + 2, (w + fw) / 2 + 8, y + 2, w / 2, y - 10,
                       color(it, "roof", Rgba{160, 40, 40, 255}));
        c.fillRect(w / 2 - 5, y + fh * 0.35f, 10, fh * 0.5f, Rgba{60, 40, 30, 255});
    }
    return true;
}

bool rPlate(Canvas& c, const ArtItem& it, Fonts&) {
    Rgba col = color(it, "color", Rgba{30, 20, 16, 190});
    c.fillRoundRect(0, 0, static_cast<float>(c.w()), static_cast<float>(c.h()), c.h() / 2.0f, col);
    c.fillRoundRect(2, 2, c.w() - 4.0f, 3, 2, Rgba{255, 255, 255, 40});
    return true;
}

bool rCloud(Canvas& c, const ArtItem& it, Fonts&) {
    // A soft cloud of overlapping puffs.
    Rgba col = color(it, "color", Rgba{255, 255, 255, 220});
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    // The darker base goes first and reaches down to 98% of the height. The last ellipse in the
    // plain colour ends at 92%, so a thin shaded rim remains under the cloud.
    c.fillEllipse(w * 0.5f, h * 0.68f, w * 0.48f, h * 0.3f, shade(col, 0.9f));
    c.fillCircle(w * 0.33f, h * 0.52f, h * 0.3f, col);
    c.fillCircle(w * 0.56f, h * 0.4f, h * 0.38f, col);
    c.fillCircle(w * 0.75f, h * 0.58f, h * 0.26f, col);
    c.fillEllipse(w * 0.5f, h * 0.7f, w * 0.44f, h * 0.22f, col);
    return true;
}

// Succeeds without drawing, so the manifest can ask for a picture that stays empty.
bool rClear(Canvas&, const ArtItem&, Fonts&) { return true; }

bool rScene(Canvas& c, const ArtItem& it, Fonts& f) {
    // Full-screen backgrounds: sky, ground and a few shapes that say where we are.
    std::string kind = param(it, "kind", "village");
    float w = static_cast<float>(c.w()), h = static_cast<float>(c.h());
    Rgba skyTop = color(it, "sky", Rgba{120, 180, 235, 255}), skyLow = color(it, "sky2", Rgba{220, 236, 250, 255});
    Rgba ground = color(it, "ground", Rgba{120, 170, 80, 255});
    // The horizon is given as a share of the height: 0.45 puts it at y = 360 in a picture 800
    // high. Sky and ground meet there, and the shapes of the village scene are placed from it.
    float horizon = h * numParam(it, "horizon", 0.45f);
    c.gradientRect(0, 0, w, horizon, skyTop, skyLow);
    c.gradientRect(0, horizon, w, h - horizon, ground, shade(ground, 0.7f));
    unsigned seed = static_cast<unsigned>(numParam(it, "seed", 1));
    // The spacing is in fixed pixels and made for a picture about 480 wide: the clouds are centred
    // at 60, 180, 300 and 420, and the last hill ends at 520. A much wider canvas would stay bare
    // on the right.
    if (kind == "village" || kind == "logo" || kind == "servers") {
        for (int k = 0; k < 4; ++k)
            c.fillEllipse(60 + k * 120.0f, h * 0.12f + (k % 2) * 30, 50, 16, Rgba{255, 255, 255, 200});
        for (int k = 0; k < 5; ++k)
            c.fillTriangle(k * 110.0f - 40, horizon, k * 110.0f + 80, horizon, k * 110.0f + 20,
                           horizon - 90 - (k % 2) * 40, Rgba{110, 140, 170, 255});
    }
    if (kind == "village") {
        // A winding path from the bottom to the hills.
        for (int y = static_cast<int>(horizon); y < h; y += 2) {
            // k runs from 0 at the horizon to 1 at the bottom edge. The path widens from 40 to 220
            // pixels with it, while the bends shrink by (1 - k), so it arrives in the middle of
            // the picture. The strips are 2 pixels high, the same as the loop's step, so no gaps
            // appear.
            float k = (y - horizon) / (h - horizon);
            float cx = w / 2 + std::sin(k * 5) * 60 * (1 - k);
            c.fillRect(cx - 20 - 90 * k, static_cast<float>(y), 40 + 180 * k, 2, Rgba{214, 190, 140, 255});
        }
        for (int k = 0; k < 12; ++k) {
            // The multipliers scatter the bushes in a fixed pattern that comes out the same on
            // every run. In a picture 800 high with the default horizon, bush 8 stands at x = 776
            // % 480 = 296 and y = 380 + 424 % 400 = 404. The ground must be more than 40 pixels
            // high, because the modulus would be zero at 40.
            float x = (k * 97) % 480, y = horizon + 20 + (k * 53) % static_cast<int>(h - horizon - 40);
            c.fillCircle(x, y, 14, Rgba{60, 120, 50, 255});
            c.fillCircle(x - 4, y - 4, 8, Rgba{90, 160, 70, 255});
        }
    } else if (kind == "fight") {
        c.fillRect(0, h * 0.72f, w, h * 0.03f, Rgba{90, 60, 40, 255});
        for (int k = 0; k < 8; ++k) c.fillRect(k * 64.0f + 10, h * 0.6f, 12, h * 0.12f, Rgba{120, 80, 50, 255});
        // The rail is drawn after the posts and so crosses in front of them. The posts end at 72%
        // of the height, where the beam begins.
        c.fillRect(0, h * 0.62f, w, 8, Rgba{150, 100, 60, 255});
        // Clouds below the head panels, which cover the top of the sky.
        for (int k = 0; k < 3; ++k) {
            float x = 70 + k * 170.0f, y = h * (0.22f + 0.05f * (k % 2));
            c.fillEllipse(x, y + 6, 46, 12, Rgba{255, 255, 255, 150});
            c.fillCircle(x - 14, y, 14, Rgba{255, 255, 255, 150});
            c.fillCircle(x + 10, y - 4, 18, Rgba{255, 255, 255, 150});
        }
    } else if (kind == "dialogue") {
        // Sky and ground are already on the canvas. This translucent sheet darkens both, and the
        // stars follow so that they keep their brightness.
        c.fillRect(0, 0, w, h, Rgba{20, 16, 30, 150});
        for (int k = 0; k < 30; ++k)
            c.fillCircle((k * 137) % 480, (k * 71) % 300 + 20.0f, 1.5f, Rgba{255, 255, 230, 220});
    }
    // board=x,y,w,h: a dark wooden notice board (picture pixels from the top left), so that plain
    // white labels laid over that place stay readable.
    std::string board = param(it, "board");
    if (!board.empty()) {
        float b[4] = {0, 0, 0, 0};
        // Takes the four numbers off the front one after another. When the list is too short, the
        // remaining pieces are empty and toNumber gives 0 for them, as it does for a piece that is
        // no number.
        for (int k = 0; k < 4; ++k) {
            size_t comma = board.find(',');
            b[k] = toNumber(board.substr(0, comma), 0);
            board = comma == std::string::npos ? "" : board.substr(comma + 1);
        }
        // The two legs come first, and the board covers their top 2 pixels. For
        // board=40,120,400,90 they stand at x = 52 and x = 423, each 12 pixels in from its side,
        // and reach from y = 208 to 224.
        c.fillRect(b[0] + 12, b[1] + b[3] - 2, 5, 16, kWood);
        c.fillRect(b[0] + b[2] - 17, b[1] + b[3] - 2, 5, 16, kWood);
        c.fillRoundRect(b[0], b[1], b[2], b[3], 8, kInk);
        c.fillRoundRectGradient(b[0] + 3, b[1] + 3, b[2] - 6, b[3] - 6, 6, Rgba{104, 70, 44, 255},
                                Rgba{76, 50, 32, 255});
    }
    // The grain goes over the scene and the board but before the title, so the letters stay free
    // of specks. Its amount follows the area: 480 by 800 gives 9600 specks.
    c.speckle(seed, static_cast<int>(w * h / 40), Rgba{0, 0, 0, 18});
    std::string title = param(it, "title");
    if (!title.empty()) {
        c.text(f, title, w / 2, h * numParam(it, "title_y", 0.25f), w * 0.9f, 110, 80, Rgba{255, 220, 80, 255}, 4,
               Rgba{120, 40, 10, 255});
        // The subtitle hangs 70 pixels below the title's centre and moves with title_y. Being
        // inside this branch, it is not drawn when there is no title.
        std::string sub = param(it, "subtitle");
        if (!sub.empty())
            c.text(f, sub, w / 2, h * numParam(it, "title_y", 0.25f) + 70, w * 0.9f, 40, 30, kWhite, 2, kInk);
    }
    return true;
}

} // namespace

// The recipes read their numbers through this. An empty or unreadable value gives the fallback
// without a message, so a mistyped number in the manifest shows up only as a picture with default
// proportions.
float numParam(const ArtItem& item, const std::string& key, float fallback) {
    return toNumber(param(item, key), fallback);
}

bool drawRecipe(Canvas& c, const ArtItem& item, Fonts& fonts, std::string* error) {
    using Fn = std::function<bool(Canvas&, const ArtItem&, Fonts&)>;
    // Built on the first call and kept for the rest of the run. A new recipe has to be entered
    // here under the exact name used in the manifest, upper and lower case included. The two
    // lambdas at the end wrap functions that return nothing and so report success themselves.
    static const std::map<std::string, Fn> recipes = {
        {"button", rButton},
        {"half", rHalf},
        {"caption", rCaption},
        {"panel", rPanel},
        {"halfpanel", rHalfPanel},
        {"ribbon", rRibbon},
        {"icon", rIcon},
        {"head", rHead},
        {"frame", rFrame},
        {"ring", rRing},
        {"band", rBand},
        {"line", rLine},
        {"corner", rCorner},
        {"edge", rEdge},
        {"fill", rFill},
        {"parchment", rParchment},
        {"quarter", rQuarter},
        {"roller", rRoller},
        {"ornament", rOrnament},
        {"checkbox", rCheckbox},
        {"input", rInput},
        {"badge", rBadge},
        {"hand", rHand},
        {"arrow", rArrow},
        {"spinner", rSpinner},
        {"lifebar", rLifebar},
        {"logo", rLogo},
        {"sparkle", rSparkle},
        {"effect", rEffect},
        {"digits", rDigits},
        {"building", rBuilding},
        {"sign", rSign},
        {"hill", rHill},
        {"tower", rTower},
        {"plate", rPlate},
        {"clear", rClear},
        {"scene", rScene},
        {"row", rRow},
        {"cloud", rCloud},
        {"fighter",
         [](Canvas& c, const ArtItem& it, Fonts& f) {
             drawFighterFrame(c, it, f);
             return true;
         }},
        {"walker",
         [](Canvas& c, const ArtItem& it, Fonts&) {
             drawWalkerFrame(c, it);
             return true;
         }},
    };
    auto it = recipes.find(item.recipe);
    // An unknown name leaves the canvas untouched and returns false. The caller may pass a null
    // error if it doesn't want the message.
    if (it == recipes.end()) {
        if (error) *error = "unknown recipe " + item.recipe;
        return false;
    }
    return it->second(c, item, fonts);
}

} // namespace kavart
