// Frame animations and the action that plays them.
#include "stage/sprite/Animation.h"

#include <algorithm>
#include <cmath>

#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {

// Holds a list of frames with a delay and a loop count, and plays it on a sprite. Animate takes
// its duration from the Animation, and update turns elapsed progress into a frame index over all
// loops, changing the sprite only when that index differs from shown_. startWithTarget remembers
// the sprite's frame, and stop may put it back.
Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    return createObject<Animation>(frames, delayPerFrame, loops);
}

Animation* Animation::create() { return createObject<Animation>(); }

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    delay_ = std::max(0.0f, delayPerFrame);
    setLoops(loops);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().frameByName(name);
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

// ---- Animate ------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation, bool restoreOriginalFrame) {
    if (!animation) return nullptr;
    return createObject<Animate>(animation, restoreOriginalFrame);
}

bool Animate::init(Animation* animation, bool restoreOriginalFrame) {
    animation_ = RefPtr<Animation>(animation);
    restore_ = restoreOriginalFrame;
    // The duration is taken once, while update reads frames and loops afresh, so complete the
    // animation before making the action.
    return initWithDuration(animation->duration());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = RefPtr<SpriteFrame>(sprite ? sprite->frame() : nullptr);
    // Must follow the saving of original_, since it replaces the sprite's frame; shown_ at -1
    // makes index 0 count as new.
    update(0);
}

void Animate::update(float t) {
    const auto& frames = animation_->frames();
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (frames.empty() || !sprite) return;
    const int total = static_cast<int>(frames.size() * animation_->loops());
    // Frame i starts at i × delay; the margin absorbs the float sum of 1/60 s steps landing a hair short.
    int index = static_cast<int>(std::floor(static_cast<double>(t) * total + 1e-4));
    // With 4 frames and 2 loops, t = 0.65 gives index 5, which is frame 1; t = 1 gives 8 and is
    // held at 7, the last frame.
    index = std::clamp(index, 0, total - 1);
    if (index == shown_) return;
    shown_ = index;
    sprite->setFrame(frames[static_cast<size_t>(index) % frames.size()].get());
}

void Animate::stop() {
    if (restore_ && original_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFrame(original_.get());
    }
    // Once dropped, a repeated stop restores nothing.
    original_ = RefPtr<SpriteFrame>();
    ActionInterval::stop();
}

// The copy shares the Animation but starts with its own play state.
Animate* Animate::clone() const { return create(animation_.get(), restore_); }

} // namespace stage
