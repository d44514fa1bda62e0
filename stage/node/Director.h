// The director: the running scene and the scene stack, the design area (480 × 800 points
// stretched exactly to the window), the frame loop on a clock the host provides, and the
// engine-wide scheduler, action manager and input dispatchers.
#pragma once
#include <vector>

#include "stage/actions/ActionManager.h"
#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/input/KeyDispatcher.h"
#include "stage/input/TouchDispatcher.h"
#include "stage/node/Scheduler.h"

namespace stage {

class Node;
class Renderer;
class Scene;

class Director {
public:
    static Director& instance();

    // ---- Display ----------------------------------------------------------------------------
    // The design area in points; the whole of it is stretched to the frame (no borders).
    void setDesignSize(Size size) { designSize_ = size; }
    Size designSize() const { return designSize_; }
    // The window's (or the screenshot's) size in pixels.
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size frameSize() const { return frameSize_; }
    // The visible area in points (the design size).
    Size winSize() const { return designSize_; }
    // A frame pixel (origin top left) in design points (origin bottom left).
    Vec2 framePointToDesign(Vec2 pixel) const;
    // Seconds per frame the host aims for (1/60 by default).
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }

    // ---- Scenes -----------------------------------------------------------------------------
    // The first scene.
    void runWithScene(Scene* scene);
    // The running scene is replaced (and released) at the start of the next frame.
    void replaceScene(Scene* scene);
    // Lays `scene` over the running one, which waits on the stack.
    void pushScene(Scene* scene);
    // Returns to the scene below; with none left the director ends.
    void popScene();
    // Ends the run: the scenes are released on the next frame and hasEnded() turns true.
    void end();
    bool hasEnded() const { return ended_ && purged_; }
    Scene* runningScene() const { return running_.get(); }
    // The scene that takes over on the next frame, or null.
    Scene* nextScene() const { return next_; }
    size_t sceneStackDepth() const { return stack_.size(); }

    // ---- The frame loop ---------------------------------------------------------------------
    // Stops or restarts the frame loop (the application in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One frame of dt seconds: queued main-thread work, actions, timers, a pending scene switch,
    // drawing through the renderer when one is set, then the autorelease pool.
    void mainLoop(double dt);
    // Draws the running scene (and the overlay) through `renderer`. When a visible node covers
    // the screen (Node::coversScreen), the frame is drawn from the last such node on: what comes
    // before it would be painted over.
    void render(Renderer& renderer);
    // The renderer mainLoop draws through (may be null: no drawing).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    // A node drawn above every scene (host toasts); retained; may be null.
    void setOverlay(Node* node);
    Node* overlay() const { return overlay_.get(); }
    double totalTime() const { return totalTime_; }
    unsigned long frameCount() const { return frames_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchDispatcher& touchDispatcher() { return touches_; }
    KeyDispatcher& keyDispatcher() { return keys_; }

    // Drops every scene, timer, action and handler and drains the pool (between tests).
    void reset();

private:
    Director() = default;
    void switchToNextScene();
    void purge();

    Size designSize_{480, 800};
    Size frameSize_{480, 800};
    double interval_ = 1.0 / 60.0;
    bool displayStats_ = false;

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    Scene* next_ = nullptr;
    bool cleanupRunning_ = false;
    bool ended_ = false;
    bool purged_ = false;
    bool animating_ = true;

    Renderer* renderer_ = nullptr;
    RefPtr<Node> overlay_;
    double totalTime_ = 0;
    unsigned long frames_ = 0;

    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    KeyDispatcher keys_;
};

} // namespace stage
