// The fighter: a jointed figure (legs, torso, arms, head) posed per frame, holding one of the
// five household weapons, with the marks that tell the actions apart (teleport streaks, impact
// stars, red hurt flash, ghosts of a dodge, the coloured effects of each skill).
#include "artgen/Fighter.h"

#include <algorithm>
#include <cmath>

#include "artgen/Recipes.h"

namespace kavart {
namespace {

constexpr float kPi = 3.14159265f;

struct Pose {
    float x = 0, y = 0; // shift of the body centre, lift above the ground
    float lie = 0;      // 0 upright .. pi/2 lying on the back
    float lean = 0;     // torso tilt, forward positive
    float frontArm = 0.25f, frontElbow = 0.5f, backArm = -0.3f, backElbow = 0.4f;
    float frontLeg = 0.18f, backLeg = -0.18f, frontKnee = 0.08f, backKnee = 0.08f;
    int weapon = 0;
    float weaponAngle = 1.9f; // absolute direction of the weapon, radians, y up
    Uint8 alpha = 255;
    Rgba tint{0, 0, 0, 0}; // mixed into every colour by tint.a / 255
    Rgba tunic{226, 112, 38, 255};
    bool crossEyes = false;
    bool mouthOpen = false;
};

struct V {
    float x, y;
};

V dirDown(float a) { return {std::sin(a), -std::cos(a)}; }
V add(V a, V b, float k) { return {a.x + b.x * k, a.y + b.y * k}; }

Rgba mix(Rgba c, const Pose& p) {
    float k = p.tint.a / 255.0f;
    Rgba o{static_cast<Uint8>(c.r + (p.tint.r - c.r) * k), static_cast<Uint8>(c.g + (p.tint.g - c.g) * k),
           static_cast<Uint8>(c.b + (p.tint.b - c.b) * k), static_cast<Uint8>(c.a * p.alpha / 255)};
    return o;
}

class FigurePainter {
public:
    FigurePainter(Canvas& c, float cx, float ground, bool mirrored)
        : c_(c), cx_(cx), ground_(ground), m_(mirrored ? -1.f : 1.f) {}

    void draw(const Pose& p) {
        p_ = p;
        // Joints in body space (origin between the feet, y up, x forward).
        V hip{0, 50};
        V hipB{-4, 50}, hipF{4, 50};
        V kneeB = add(hipB, dirDown(p.backLeg), 25), footB = add(kneeB, dirDown(p.backLeg - p.backKnee), 25);
        V kneeF = add(hipF, dirDown(p.frontLeg), 25), footF = add(kneeF, dirDown(p.frontLeg - p.frontKnee), 25);
        float lowest = std::min(footB.y, footF.y);
        auto lift = [&](V& v) { v.y -= lowest; };
        for (V* v : {&hip, &hipB, &hipF, &kneeB, &footB, &kneeF, &footF}) lift(*v);
        V up{std::sin(p.lean), std::cos(p.lean)};
        V shoulder = add(hip, up, 32), neck = add(hip, up, 37), head = add(hip, up, 50);
        V elbowB = add(shoulder, dirDown(p.backArm), 19), handB = add(elbowB, dirDown(p.backArm + p.backElbow), 18);
        V elbowF = add(shoulder, dirDown(p.frontArm), 19), handF = add(elbowF, dirDown(p.frontArm + p.frontElbow), 18);

        const Rgba skin{250, 212, 168, 255}, tunic = p.tunic, trousers{58, 62, 96, 255};
        const Rgba outline{40, 26, 20, 255}, hair{44, 32, 28, 255}, band{210, 30, 40, 255};
        limb(hipB, kneeB, footB, 10, shade(trousers, 0.75), outline);
        shoe(footB, shade(outline, 1.0));
        limb(shoulder, elbowB, handB, 8, shade(tunic, 0.75), outline, shade(skin, 0.85));
        // Torso: a thick tunic with a belt.
        seg(hip, neck, 22, outline);
        seg(hip, neck, 19, tunic);
        seg(add(hip, up, 2), add(hip, up, 6), 20, Rgba{70, 40, 20, 255});
        limb(hipF, kneeF, footF, 10, trousers, outline);
        shoe(footF, outline);
        // Head with hair, a headband and an eye looking forward.
        circle(head, 14, outline);
        circle(head, 12.5f, skin);
        // Hair: a cap over the top and the back of the head.
        circle(add(add(head, up, 6), V{-3, 0}, 1), 9.5f, hair);
        circle(add(head, V{-6, 1}, 1), 7.5f, hair);
        seg(add(head, V{-11, 3}, 1), add(head, V{11, 3}, 1), 4, band);
        seg(add(head, V{-12, 3}, 1), add(head, V{-20, -2}, 1), 3, band);
        if (p.crossEyes) {
            seg(add(head, V{4, -2}, 1), add(head, V{9, 3}, 1), 2, outline);
            seg(add(head, V{4, 3}, 1), add(head, V{9, -2}, 1), 2, outline);
        } else {
            circle(add(head, V{6, -1}, 1), 2, outline);
        }
        if (p.mouthOpen) circle(add(head, V{8, -7}, 1), 2.2f, Rgba{120, 20, 20, 255});
        limb(shoulder, elbowF, handF, 8, tunic, outline, skin);
        if (p.weapon > 0) weapon(p.weapon, handF, p.weaponAngle);
    }

    void setPose(const Pose& p) { p_ = p; }

    // Canvas position of a body-space point.
    V at(V v) const {
        float c = std::cos(p_.lie), s = std::sin(p_.lie);
        V r{v.x * c - v.y * s, v.x * s + v.y * c};
        return {cx_ + m_ * (r.x + p_.x), ground_ - (r.y + p_.y)};
    }

    void weapon(int w, V hand, float angle) {
        // Directions in body space.
        V u{std::cos(angle), std::sin(angle)}, n{-u.y, u.x};
        const Rgba wood{150, 98, 52, 255}, steel{205, 212, 222, 255}, dark{70, 44, 26, 255};
        switch (w) {
        case 1: // fork
            seg(add(hand, u, -12), add(hand, u, 32), 5, dark);
            seg(add(hand, u, -12), add(hand, u, 32), 3, wood);
            seg(add(add(hand, u, 32), n, -7), add(add(hand, u, 32), n, 7), 3, steel);
            for (int k = -1; k <= 1; ++k)
                seg(add(add(hand, u, 32), n, 6.5f * k), add(add(hand, u, 47), n, 6.5f * k), 2.5f, steel);
            break;
        case 2: // small knife
            seg(add(hand, u, -6), add(hand, u, 4), 6, dark);
            tri(add(add(hand, u, 4), n, 3.5f), add(add(hand, u, 4), n, -3.5f), add(hand, u, 26), steel);
            break;
        case 3: // bamboo pole
            seg(add(hand, u, -40), add(hand, u, 62), 6, Rgba{60, 120, 40, 255});
            seg(add(hand, u, -40), add(hand, u, 62), 4, Rgba{120, 190, 70, 255});
            for (float k = -32; k < 62; k += 16)
                seg(add(add(hand, u, k), n, -3), add(add(hand, u, k), n, 3), 2, Rgba{60, 110, 40, 255});
            break;
        case 4: { // broom
            seg(add(hand, u, -18), add(hand, u, 40), 4, wood);
            V a = add(hand, u, 38), b = add(hand, u, 62);
            quad(add(a, n, -4), add(a, n, 4), add(b, n, 12), add(b, n, -12), Rgba{222, 186, 86, 255});
            for (int k = -2; k <= 2; ++k) seg(add(a, n, 1.5f * k), add(b, n, 5.0f * k), 1, Rgba{170, 130, 50, 255});
            break;
        }
        case 5: { // big knife
            seg(add(hand, u, -8), add(hand, u, 8), 6, dark);
            V a = add(hand, u, 8), b = add(hand, u, 44);
            quad(a, add(a, n, 15), add(b, n, 17), b, steel);
            seg(a, b, 3, Rgba{120, 126, 140, 255});
            break;
        }
        default: break;
        }
    }

    void seg(V a, V b, float t, Rgba c) {
        V pa = at(a), pb = at(b);
        c_.line(pa.x, pa.y, pb.x, pb.y, t, mix(c, p_));
    }
    void circle(V v, float r, Rgba c) {
        V p = at(v);
        c_.fillCircle(p.x, p.y, r, mix(c, p_));
    }
    void tri(V a, V b, V d, Rgba c) {
        V pa = at(a), pb = at(b), pd = at(d);
        c_.fillTriangle(pa.x, pa.y, pb.x, pb.y, pd.x, pd.y, mix(c, p_));
    }
    void quad(V a, V b, V d, V e, Rgba c) {
        V pa = at(a), pb = at(b), pd = at(d), pe = at(e);
        float xy[8] = {pa.x, pa.y, pb.x, pb.y, pd.x, pd.y, pe.x, pe.y};
        c_.fillPolygon(xy, 4, mix(c, p_));
    }

private:
    void limb(V a, V b, V d, float t, Rgba c, Rgba outline, Rgba end = {0, 0, 0, 0}) {
        seg(a, b, t + 3, outline);
        seg(b, d, t + 1, outline);
        seg(a, b, t, c);
        seg(b, d, t - 2, c);
        if (end.a) circle(d, t / 2 + 0.5f, end);
    }
    void shoe(V f, Rgba c) { seg(add(f, V{-3, 0}, 1), add(f, V{8, 0}, 1), 6, c); }

    Canvas& c_;
    float cx_, ground_, m_;
    Pose p_;
};

// Smooth 0 .. 1 over t in 0 .. 1; held at the ends outside it (past 1 the curve would turn back).
float ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float lerp(float a, float b, float t) { return a + (b - a) * t; }

Pose standPose(int weapon) {
    Pose p;
    // A fighter's tunic is white: the fight draws each fighter's sprite in the colour of his clothes.
    p.tunic = Rgba{244, 242, 236, 255};
    p.weapon = weapon;
    if (weapon) { // the weapon rests on the shoulder, pointing up and back
        p.frontArm = 0.5f;
        p.frontElbow = 1.9f;
        p.weaponAngle = kPi / 2 + 0.45f;
    }
    return p;
}

void star(Canvas& c, float x, float y, float r, Rgba col) {
    for (int k = 0; k < 8; ++k) {
        float a = k * kPi / 4;
        float rr = k % 2 ? r * 0.5f : r;
        c.line(x, y, x + rr * std::cos(a), y + rr * std::sin(a), 3, col);
    }
    c.fillCircle(x, y, r * 0.3f, Rgba{255, 255, 255, col.a});
}

void streaks(Canvas& c, float cx, float ground, float strength, unsigned seed) {
    unsigned s = seed * 2654435761u + 7;
    for (int i = 0; i < 10; ++i) {
        s = s * 1664525u + 1013904223u;
        float x = cx - 30 + (s >> 8) % 60;
        s = s * 1664525u + 1013904223u;
        float len = 30 + (s >> 8) % 60;
        c.line(x, ground - 4, x, ground - 4 - len * strength, 2,
               Rgba{170, 230, 255, static_cast<Uint8>(200 * strength)});
    }
}

void drawFigure(Canvas& c, const Pose& p, float cx, float ground, bool mirrored = false) {
    FigurePainter fp(c, cx, ground, mirrored);
    fp.draw(p);
}

// A fighter's hand position in canvas space for a pose (used to start projectiles).
V handAt(const Pose& p, float cx, float ground) {
    V hip{0, 50};
    V up{std::sin(p.lean), std::cos(p.lean)};
    V sh = add(hip, up, 32);
    V el = add(sh, dirDown(p.frontArm), 19);
    V hand = add(el, dirDown(p.frontArm + p.frontElbow), 18);
    return {cx + hand.x + p.x, ground - hand.y - p.y};
}

void drawLoneWeapon(Canvas& c, int w, float x, float ground, float angle, Uint8 alpha) {
    FigurePainter fp(c, x, ground, false);
    Pose p;
    p.alpha = alpha;
    fp.setPose(p);
    fp.weapon(w, V{0, 0}, angle);
}

} // namespace

void drawFighterFrame(Canvas& c, const kavtools::ArtItem& item, Fonts& fonts) {
    const std::string anim = kavtools::param(item, "anim", "teleport");
    const int weapon = static_cast<int>(numParam(item, "weapon", 0));
    const float ox = numParam(item, "ox", c.w() / 2.0f), oy = numParam(item, "oy", 0);
    const float cx = ox, ground = c.h() - oy;
    const int f = item.step, n = item.steps;
    const float t = n > 1 ? static_cast<float>(f) / (n - 1) : 0;
    Pose p = standPose(weapon);

    if (anim == "teleport") {
        if (f > 0) {
            p.alpha = static_cast<Uint8>(std::max(30, 255 - f * 55));
            p.frontLeg = 0.35f;
            p.backLeg = -0.35f;
            p.frontKnee = p.backKnee = 0.6f;
            streaks(c, cx, ground, 0.3f + 0.7f * t, static_cast<unsigned>(f));
        }
        drawFigure(c, p, cx, ground);
    } else if (anim == "punch") {
        float k = f < 3 ? f / 3.0f : f < 6 ? 1 : 1 - (f - 5) / 3.0f;
        bool out = f >= 3 && f <= 6;
        p.lean = out ? 0.25f : -0.12f * k;
        p.frontArm = out ? kPi / 2 : -0.6f * k + 0.2f;
        p.frontElbow = out ? 0.0f : 1.6f;
        p.backArm = out ? -0.5f : 0.6f;
        p.frontLeg = out ? 0.5f : 0.2f;
        p.backLeg = out ? -0.45f : -0.2f;
        drawFigure(c, p, cx, ground);
        if (f >= 4 && f <= 6) {
            V h = handAt(p, cx, ground);
            star(c, h.x + 8, h.y, 14 + (f - 4) * 4, Rgba{255, 230, 60, 230});
        }
    } else if (anim == "melee") {
        // Raise the weapon, swing it through, hold the follow-through.
        float swing = f < 3 ? 0 : std::min(1.0f, (f - 2) / 4.0f);
        // The close-strike frames start just behind the fighter's back: a long pole or broom is raised
        // almost upright, the body hardly leans back and the back step stays short.
        const bool longWeapon = weapon == 3 || weapon == 4;
        p.weaponAngle = lerp(kPi * (longWeapon ? 0.6f : 0.8f), -0.45f, ease(swing));
        p.frontArm = lerp(2.6f, 1.2f, ease(swing));
        p.frontElbow = lerp(0.6f, 0.1f, swing);
        p.lean = lerp(-0.05f, 0.3f, swing);
        p.frontLeg = lerp(0.2f, 0.55f, swing);
        p.backLeg = lerp(-0.2f, -0.25f, swing);
        drawFigure(c, p, cx, ground);
        if (f >= 3 && f <= 6) {
            V h = handAt(p, cx, ground);
            for (int k = 0; k < 6; ++k) {
                float a = -0.9f + k * 0.35f;
                c.line(h.x + 40 * std::cos(a), h.y + 40 * std::sin(a), h.x + 55 * std::cos(a + 0.3f),
                       h.y + 55 * std::sin(a + 0.3f), 3, Rgba{255, 255, 255, 170});
            }
        }
        if (f >= 5 && f <= 7) star(c, std::min(c.w() - 16.0f, cx + 70), ground - 60, 16, Rgba{255, 200, 50, 230});
    } else if (anim == "ranged") {
        // Wind up, throw, the weapon spins across to the opponent and hits.
        bool thrown = f >= 2;
        p.frontArm = thrown ? 1.9f : 2.8f;
        p.frontElbow = thrown ? 0.1f : 0.8f;
        p.lean = thrown ? 0.2f : -0.2f;
        p.weapon = thrown ? 0 : weapon;
        p.weaponAngle = kPi * 0.7f;
        drawFigure(c, p, cx, ground);
        if (thrown && f <= 6) {
            float k = (f - 2) / 4.0f;
            float x = lerp(cx + 30, c.w() - 40.0f, k);
            drawLoneWeapon(c, weapon, x, ground - 70, f * 1.3f, 255);
            for (int s = 1; s <= 3; ++s)
                c.line(x - 10 - s * 14, ground - 70, x - 20 - s * 14, ground - 70, 2, Rgba{255, 255, 255, 120});
        }
        if (f >= 6) star(c, c.w() - 40.0f, ground - 70, 18, Rgba{255, 200, 50, 230});
    } else if (anim == "throw") {
        // Toss the held weapon away behind.
        p.frontArm = lerp(1.0f, 2.9f, t);
        p.frontElbow = 0.3f;
        p.weapon = f == 0 ? weapon : 0;
        drawFigure(c, p, cx, ground);
        if (f > 0) {
            float x = cx - 20 - f * 22, y = ground - 90 + f * f * 4.0f;
            drawLoneWeapon(c, weapon, x, y, f * 1.6f, static_cast<Uint8>(255 - f * 40));
        }
    } else if (anim == "hurt") {
        float k = std::sin(t * kPi);
        p.lean = -0.45f * k;
        p.x = -8 * k;
        p.frontArm = 0.9f * k;
        p.backArm = -0.8f * k;
        p.frontElbow = 0.9f;
        p.crossEyes = f >= 1 && f <= 5;
        if (f >= 1 && f <= 4) p.tint = Rgba{255, 40, 40, 110};
        drawFigure(c, p, cx, ground);
        if (f >= 1 && f <= 5) star(c, cx + 20, ground - 100, 12, Rgba{255, 80, 60, 220});
    } else if (anim == "dodge") {
        float k = std::sin(t * kPi);
        Pose ghost = p;
        ghost.alpha = 70;
        ghost.tint = Rgba{120, 200, 255, 180};
        if (f > 0 && f < n - 1) drawFigure(c, ghost, cx, ground);
        p.x = -28 * k;
        p.y = 16 * k;
        p.lean = -0.35f * k;
        p.frontLeg = 0.6f * k + 0.1f;
        p.backLeg = -0.5f * k - 0.1f;
        p.frontKnee = p.backKnee = 0.7f * k;
        drawFigure(c, p, cx, ground);
        if (f > 0 && f < n - 1)
            for (int s = 0; s < 3; ++s)
                c.line(cx + 10 + s * 8, ground - 30 - s * 20, cx + 30 + s * 8, ground - 30 - s * 20, 2,
                       Rgba{255, 255, 255, 150});
    } else if (anim == "revive") {
        // Fall down, lie still pretending, then spring back up.
        float down = f <= 3 ? ease(f / 3.0f) : f <= n - 5 ? 1.0f : 1.0f - ease((f - (n - 5)) / 4.0f);
        p.lie = down * kPi / 2;
        p.crossEyes = down > 0.9f;
        p.frontArm = lerp(0.25f, 1.2f, down);
        p.backArm = lerp(-0.3f, -1.2f, down);
        // Lying down, the weapon comes to rest along the body instead of sticking out past the head.
        if (weapon) p.weaponAngle = lerp(p.weaponAngle, -kPi / 2 + 0.35f, down);
        // Falling back, the body slides a little towards its feet, so the head stays in the frame.
        p.x = 12 * down;
        drawFigure(c, p, cx, ground);
        if (down > 0.99f) c.text(fonts, "z z", cx - 40, ground - 50, 60, 30, 18, Rgba{255, 255, 255, 230}, 2);
        if (f >= n - 4) star(c, cx, ground - 110, 10, Rgba{120, 255, 140, 220});
    } else if (anim == "death") {
        float down = std::min(1.0f, ease(f / 5.0f));
        p.lie = down * kPi / 2;
        p.crossEyes = f >= 2;
        p.tint = Rgba{120, 120, 130, static_cast<Uint8>(150 * down)};
        p.frontArm = lerp(0.25f, 2.2f, down);
        p.backArm = lerp(-0.3f, -1.5f, down);
        p.weapon = 0;
        drawFigure(c, p, cx, ground);
        if (f >= 1 && f <= 3) star(c, cx + 10, ground - 90, 14, Rgba{255, 80, 60, 220});
    } else if (anim == "skill") {
        const int skill = static_cast<int>(numParam(item, "skill", 6));
        const float tx = c.w() - 50.0f; // where the opponent stands in the frame
        // The fighter stays on a skill's last frame until its next action (skills 7 and 27 stand up
        // on their own): that frame is the plain stand pose, with the effect gone.
        if (f == n - 1 && skill != 7 && skill != 27) {
            drawFigure(c, p, cx, ground);
            return;
        }
        switch (skill) {
        case 6: { // fire rain: arms raised, fire balls fall on the opponent
            float k = std::min(1.0f, f / 5.0f);
            p.frontArm = lerp(0.25f, 2.9f, k);
            p.backArm = lerp(-0.3f, 2.6f, k);
            p.frontElbow = p.backElbow = 0.15f;
            drawFigure(c, p, cx, ground);
            if (f >= 4) {
                V h = handAt(p, cx, ground);
                c.fillCircle(h.x, h.y - 8, 13, Rgba{255, 120, 20, 230});
                c.fillCircle(h.x, h.y - 8, 7, Rgba{255, 230, 120, 255});
            }
            for (int b = 0; b < 10; ++b) {
                int start = 5 + b * 2;
                int age = f - start;
                if (age < 0 || age > 8) continue;
                // Inside the frame: the balls and their splashes stay left of the frame's right edge.
                float x = tx - 55 + (b * 41) % 71;
                float y = 24 + age * (ground - 50) / 8;
                c.line(x - 10, y - 40, x, y, 14, Rgba{255, 200, 60, 150});
                c.fillCircle(x, y, 15, Rgba{230, 60, 10, 240});
                c.fillCircle(x, y, 9, Rgba{255, 170, 40, 255});
                c.fillCircle(x, y, 4, Rgba{255, 250, 180, 255});
                if (age >= 7) c.fillEllipse(x, ground - 6, 28, 11, Rgba{255, 110, 20, 200});
            }
            break;
        }
        case 7: { // shadowless kick: blue after-images dash across, kicking
            int phase = f < 5 ? 0 : f < 17 ? 1 : 2;
            if (phase == 1) {
                float k = (f - 5) / 11.0f;
                for (int g = 3; g >= 1; --g) {
                    Pose gp = p;
                    gp.frontLeg = 1.5f;
                    gp.frontKnee = 0;
                    gp.lean = -0.3f;
                    gp.alpha = static_cast<Uint8>(60 + 30 * (3 - g));
                    gp.tint = Rgba{80, 150, 255, 200};
                    drawFigure(c, gp, lerp(cx, tx - 40, k) - g * 26, ground);
                }
                p.frontLeg = 1.5f;
                p.frontKnee = 0;
                p.lean = -0.3f;
                drawFigure(c, p, lerp(cx, tx - 40, k), ground);
                if (f % 3 == 0) star(c, tx - 10, ground - 70, 14, Rgba{120, 190, 255, 230});
            } else {
                p.frontLeg = phase == 0 ? 0.4f : 0.18f;
                p.frontKnee = phase == 0 ? 0.9f : 0.08f;
                drawFigure(c, p, cx, ground);
            }
            break;
        }
        case 8: { // pear blossom storm: a fan of pink petals flies to the opponent
            p.frontArm = f < 3 ? 2.6f : 1.6f;
            p.frontElbow = 0.1f;
            p.lean = f < 3 ? -0.1f : 0.2f;
            drawFigure(c, p, cx, ground);
            if (f >= 3) {
                V h = handAt(p, cx, ground);
                float k = (f - 3) / 8.0f;
                for (int s = 0; s < 12; ++s) {
                    float spread = (s % 5 - 2) * 14.0f;
                    float x = lerp(h.x, tx, std::min(1.0f, k + (s % 3) * 0.08f));
                    float y = h.y + spread * k * 2 + (s / 5) * 6;
                    c.fillEllipse(x, y, 6, 3.5f, Rgba{255, 150, 200, 235});
                    c.fillCircle(x, y, 1.8f, Rgba{255, 240, 120, 255});
                }
            }
            break;
        }
        case 9: { // shadow clones: three purple copies split off and rush ahead
            float k = std::min(1.0f, f / 8.0f);
            for (int g = 1; g <= 3; ++g) {
                Pose gp = p;
                gp.alpha = 110;
                gp.tint = Rgba{170, 90, 255, 180};
                gp.frontArm = 1.4f;
                gp.frontElbow = 0;
                drawFigure(c, gp, lerp(cx, tx - 30 - (3 - g) * 40, ease(k)), ground - (g % 2) * 8);
            }
            p.frontArm = 1.0f;
            drawFigure(c, p, cx, ground);
            break;
        }
        case 10: { // whirlwind: spinning, a green spiral travels to the opponent
            bool facing = (f / 2) % 2 == 0;
            p.frontArm = 1.6f;
            p.backArm = -1.6f;
            p.frontElbow = p.backElbow = 0;
            drawFigure(c, p, cx, ground, !facing);
            float k = std::max(0.0f, (f - 4) / 17.0f);
            float x = lerp(cx + 20, tx, k);
            for (int r = 0; r < 5; ++r) {
                float w = 14 + r * 7, y = ground - 12 - r * 22;
                c.fillEllipse(x + std::sin(f * 0.9f + r) * 6, y, w, 7,
                              Rgba{110, 220, 120, static_cast<Uint8>(200 - r * 20)});
            }
            break;
        }
        case 28: { // seal: golden rings and chains lock the opponent
            p.frontArm = 1.5f;
            p.frontElbow = 0;
            drawFigure(c, p, cx, ground);
            V h = handAt(p, cx, ground);
            float k = std::min(1.0f, f / 5.0f);
            for (int s = 0; s < 8; ++s) {
                float x = lerp(h.x, tx, s / 7.0f * k);
                c.strokeCircle(x, h.y, 5, 2, Rgba{240, 200, 60, 240});
            }
            if (f >= 5)
                for (int r = 0; r < 3; ++r)
                    c.strokeCircle(tx, ground - 30 - r * 30, 20 + (f - 5) * 2.0f, 3, Rgba{255, 215, 70, 230});
            break;
        }
        case 27: { // deadly strike: a great red slash across the opponent
            p.frontArm = f < 4 ? 2.8f : lerp(2.8f, 0.8f, std::min(1.0f, (f - 4) / 3.0f));
            p.frontElbow = 0;
            p.lean = f < 4 ? -0.1f : 0.3f;
            p.frontLeg = f < 4 ? 0.2f : 0.6f;
            drawFigure(c, p, cx, ground);
            if (f >= 4 && f <= 9) {
                float cxs = cx + 50, cys = ground - 70;
                for (int s = 0; s < 10; ++s) {
                    float a0 = -1.2f + s * 0.24f;
                    c.line(cxs + 46 * std::cos(a0), cys + 46 * std::sin(a0), cxs + 46 * std::cos(a0 + 0.24f),
                           cys + 46 * std::sin(a0 + 0.24f), 9 - std::abs(s - 5),
                           Rgba{230, 30, 40, static_cast<Uint8>(235 - (f - 4) * 25)});
                }
            }
            break;
        }
        default: drawFigure(c, p, cx, ground); break;
        }
    } else {
        drawFigure(c, p, cx, ground);
    }
}

// The bubble behind the hub's speech line, drawn into the frames in which the walker stands and
// talks: the hub writes the line across x 76..308 of the 400-pixel frame, centred on its middle
// height, so the bubble frames that box; its tail points at the speaker, who stands beside it.
static void drawSpeechBubble(Canvas& c, float speakerX) {
    const Rgba ink{40, 30, 20, 255}, paper{255, 252, 240, 240};
    const float left = 66, right = 318, top = 14, bottom = 112, headY = 36;
    const bool speakerLeft = speakerX < left;
    const float base = speakerLeft ? left + 4 : right - 4;
    const float tip = speakerLeft ? left - 10 : right + 10;
    c.fillTriangle(base, headY - 11, base, headY + 11, tip, headY - 4, ink);
    c.fillRoundRect(left, top, right - left, bottom - top, 16, ink);
    c.fillRoundRect(left + 2, top + 2, right - left - 4, bottom - top - 4, 14, paper);
    c.fillTriangle(base, headY - 8, base, headY + 8, tip + (speakerLeft ? 3 : -3), headY - 4, paper);
}

void drawWalkerFrame(Canvas& c, const kavtools::ArtItem& item) {
    const int f = static_cast<int>(numParam(item, "frame", static_cast<float>(item.number))); // 1..123
    const float ground = c.h() - 8.0f;
    float x;
    bool left = false, walking = true;
    if (f <= 28) {
        x = lerp(100, 320, (f - 1) / 27.0f);
    } else if (f <= 39) {
        x = 320;
        left = true;
        walking = false;
    } else if (f <= 99) {
        x = lerp(320, 50, (f - 40) / 59.0f);
        left = true;
    } else if (f <= 110) {
        x = 50;
        walking = false;
    } else {
        x = lerp(50, 100, (f - 111) / 12.0f);
    }
    Pose p;
    if (walking) {
        float ph = f * 0.9f;
        p.frontLeg = 0.45f * std::sin(ph);
        p.backLeg = -0.45f * std::sin(ph);
        p.frontKnee = 0.3f + 0.2f * std::cos(ph);
        p.backKnee = 0.3f - 0.2f * std::cos(ph);
        p.frontArm = -0.4f * std::sin(ph);
        p.backArm = 0.4f * std::sin(ph);
        p.frontElbow = p.backElbow = 0.4f;
    } else {
        p.mouthOpen = f % 2 == 0;
        p.frontArm = 0.8f + 0.2f * (f % 3);
        p.frontElbow = 1.0f;
    }
    // The standing picture (a fixed frame) is shown before anyone speaks: it has no bubble.
    if (!walking && kavtools::param(item, "frame").empty()) drawSpeechBubble(c, x);
    drawFigure(c, p, x, ground, left);
}

} // namespace kavart
