// Frame animations: a list of sheet frames shown one after another on a sprite, and the action
// that plays them over time.
#pragma once
#include <string>
#include <vector>

#include "stage/actions/Action.h"
#include "stage/base/Ref.h"
#include "stage/sprite/SpriteFrame.h"

namespace stage {

class Animation : public Ref {
public:
    // `delayPerFrame` seconds per frame, played `loops` times (at least once). Null frames are left out.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops = 1);
    static Animation* create();
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops);
    bool init() { return true; }

    // Appends a frame (null is ignored).
    void addSpriteFrame(SpriteFrame* frame);
    // Appends the loaded sheet frame `name`; false (nothing added) when it is missing.
    bool addSpriteFrameWithName(const std::string& name);
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float delayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops ? loops : 1; }
    unsigned loops() const { return loops_; }
    // Seconds for all loops.
    float duration() const { return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
};

// Shows the animation's frames on the sprite running it: frame i (counted over all loops) from
// i × delay seconds on. The first frame is shown as soon as the action starts. With
// restoreOriginalFrame the sprite shows its earlier frame again when the action ends or stops.
// On a node that is not a sprite it only takes its time.
class Animate : public ActionInterval {
public:
    // Null when animation is null.
    static Animate* create(Animation* animation, bool restoreOriginalFrame = false);
    bool init(Animation* animation, bool restoreOriginalFrame);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    Animation* animation() const { return animation_.get(); }
    // Index (over all loops) of the frame shown last; −1 before the first.
    int currentFrameIndex() const { return shown_; }

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    bool restore_ = false;
    int shown_ = -1;
};

} // namespace stage
