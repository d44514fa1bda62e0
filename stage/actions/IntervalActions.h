// Timed actions on a node's position, scale, rotation, opacity and colour, and a plain delay.
#pragma once
#include "stage/actions/Action.h"
#include "stage/base/Types.h"

namespace stage {

// Moves the node in a straight line to a fixed position, from wherever it is at start.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, Vec2 to);
    bool init(float seconds, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Only duration and goal are copied; the start position is read anew when the copy starts.
    MoveTo* clone() const override { return create(duration_, to_); }

protected:
    Vec2 from_, to_;
};

// Moves the node by an offset from its position at start, so the end point depends on where it
// was.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, Vec2 delta);
    bool init(float seconds, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override { return create(duration_, delta_); }

protected:
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale) { return create(seconds, scale, scale); }
    static ScaleTo* create(float seconds, float sx, float sy);
    bool init(float seconds, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override { return create(duration_, toX_, toY_); }

protected:
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Multiplies the scale found at start. It reuses ScaleTo's update() and only works out a new goal
// at each start.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float factor) { return create(seconds, factor, factor); }
    static ScaleBy* create(float seconds, float fx, float fy);
    void startWithTarget(Node* target) override;
    // Passes the factors, not toX_ and toY_: after a start those hold a goal derived from one
    // node's scale, which would not fit another node.
    ScaleBy* clone() const override { return create(duration_, factorX_, factorY_); }

private:
    float factorX_ = 1, factorY_ = 1;
};

// Turns to an absolute angle; the sign of the difference from the start angle sets the direction.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    bool init(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override { return create(duration_, to_); }

protected:
    float from_ = 0, to_ = 0;
};

// Turns by a signed angle, so 720 makes two full turns and a negative value turns the other way.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float degrees);
    bool init(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override { return create(duration_, delta_); }

protected:
    float from_ = 0, delta_ = 0;
};

// Opacity from its value at start to `to` (0..255).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t to);
    bool init(float seconds, uint8_t to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override { return create(duration_, to_); }

protected:
    uint8_t from_ = 255, to_ = 255;
};

// Opacity from 0 to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    void startWithTarget(Node* target) override;
    // Without this override the copy would be a plain FadeTo, which begins at the node's current
    // opacity instead of 0.
    FadeIn* clone() const override { return create(duration_); }
};

// Opacity from its value at start to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    // The goal is fixed at 0 by create(), so the duration is all a copy needs.
    FadeOut* clone() const override { return create(duration_); }
};

// Blends red, green and blue separately, from the node's colour at start to the goal.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, Color3B to);
    bool init(float seconds, Color3B to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override { return create(duration_, to_); }

protected:
    Color3B from_, to_;
};

// Toggles visibility `times` times over the duration, ending as it started.
class Blink : public ActionInterval {
public:
    static Blink* create(float seconds, int times);
    bool init(float seconds, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override { return create(duration_, times_); }

protected:
    int times_ = 1;
    // Visibility at start: update() sets this value or its inverse, and stop() puts it back.
    bool wasVisible_ = true;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    // Relies on the inherited step() and the empty base update(): time passes and the node is left
    // alone.
    static DelayTime* create(float seconds);
    DelayTime* clone() const override { return create(duration_); }
};

} // namespace stage
