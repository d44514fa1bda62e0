// Targeted touch dispatch: priority order, equal priorities served newest first, swallowing,
// and handlers that go away in the middle of a touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "stage/input/TouchDispatcher.h"
#include "stage/node/Scene.h"

using namespace stage;

namespace {

// Each test drives a TouchDispatcher by hand with touch id 0 and checks which handlers heard of
// it. The Recorder handlers append "name:event" to this shared vector, so one list shows the calls
// of several handlers in the order they came, and it has to be emptied before each case. The later
// tests cover handlers that drop out between began and ended: one unregisters itself from its own
// callback, the other is a layer destroyed along with its place in the scene.
std::vector<std::string> g_events;

// What began returns decides the rest of the touch: a recorder that does not claim logs "began"
// and then nothing, which is how the expected lists tell the two kinds apart.
class Recorder : public TouchHandler {
public:
    Recorder(std::string name, bool claims) : name_(std::move(name)), claims_(claims) {}
    bool onTouchBegan(Touch*) override {
        g_events.push_back(name_ + ":began");
        return claims_;
    }
    void onTouchMoved(Touch*) override { g_events.push_back(name_ + ":moved"); }
    void onTouchEnded(Touch*) override { g_events.push_back(name_ + ":ended"); }

private:
    std::string name_;
    bool claims_;
};

// Filled by position in the table, so the order of the two flags matters. `swallows` goes to
// addHandler, while `claims` is what the handler later answers to began; a touch stops only when
// both are true.
struct Registration {
    const char* name;
    int priority;
    bool swallows;
    bool claims;
};

struct Case {
    const char* what;
    std::vector<Registration> registrations; // in registration order
    std::vector<std::string> expected;
};

class TouchDispatchTest : public stagetest::EngineTest {};

TEST_F(TouchDispatchTest, OrderAndSwallowing) {
    const Case cases[] = {
        {"lower priority first",
         {{"a", 0, false, true}, {"b", -128, false, true}},
         {"b:began", "a:began", "b:ended", "a:ended"}},
        {"equal priority: later registration first",
         {{"a", -128, false, true}, {"b", -128, false, true}},
         {"b:began", "a:began", "b:ended", "a:ended"}},
        {"swallowing claim stops the touch", {{"a", 0, false, true}, {"b", -128, true, true}}, {"b:began", "b:ended"}},
        {"a swallowing handler that does not claim passes it on",
         {{"a", 0, false, true}, {"b", -128, true, false}},
         {"b:began", "a:began", "a:ended"}},
        {"overlay registered last at equal priority wins",
         {{"screen", -128, true, true}, {"overlay", -128, true, true}},
         {"overlay:began", "overlay:ended"}},
    };
    for (const Case& c : cases) {
        g_events.clear();
        // A new dispatcher per case keeps the registrations of one case out of the next.
        TouchDispatcher d;
        // The dispatcher is handed raw pointers, so the recorders must live until touchEnded
        // returns. Holding them by unique_ptr also keeps their addresses fixed while the vector
        // grows.
        std::vector<std::unique_ptr<Recorder>> handlers;
        for (const Registration& r : c.registrations) {
            handlers.push_back(std::make_unique<Recorder>(r.name, r.claims));
            d.addHandler(handlers.back().get(), r.priority, r.swallows);
        }
        d.touchBegan(0, {10, 10});
        d.touchEnded(0, {10, 10});
        EXPECT_EQ(g_events, c.expected) << c.what;
    }
}

class SelfRemover : public TouchHandler {
public:
    explicit SelfRemover(TouchDispatcher& d) : d_(d) {}
    bool onTouchBegan(Touch*) override { return true; }
    // Runs while the dispatcher is delivering this very event, so removal has to work in the
    // middle of a dispatch.
    void onTouchMoved(Touch*) override { d_.removeHandler(this); }
    void onTouchEnded(Touch*) override { ended = true; }
    bool ended = false;

private:
    TouchDispatcher& d_;
};

TEST_F(TouchDispatchTest, AHandlerRemovedMidTouchGetsNothingMore) {
    TouchDispatcher d;
    SelfRemover h(d);
    d.addHandler(&h, 0, true);
    d.touchBegan(0, {1, 1});
    d.touchMoved(0, {2, 2});
    d.touchEnded(0, {2, 2});
    EXPECT_FALSE(h.ended);
    EXPECT_FALSE(d.hasHandler(&h));
}

// A layer that leaves the stage in the middle of a touch unregisters and receives no more events.
class TouchLayer : public Layer {
public:
    static TouchLayer* create() { return createObject<TouchLayer>(); }
    bool onTouchBegan(Touch*) override { return true; }
    void onTouchEnded(Touch*) override { ++ended; }
    int ended = 0;
};

TEST_F(TouchDispatchTest, LayerRemovedMidTouchIsSafe) {
    RefPtr<Scene> scene(Scene::create());
    Director::instance().runWithScene(scene.get());
    frames(1);
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    // Watches the layer without keeping it alive; a RefPtr here would hold it past
    // removeFromParent and the test would no longer exercise destruction.
    WeakRef<TouchLayer> weak(layer);
    scene->addChild(layer);
    frames(1); // the scene now owns it alone
    // The test never registers the layer itself, so the touch has to go through the engine's own
    // dispatcher and not a local one.
    auto& d = Director::instance().touchDispatcher();
    d.touchBegan(0, {100, 100});
    layer->removeFromParent(); // destroyed here
    EXPECT_FALSE(weak);
    d.touchEnded(0, {100, 100}); // nothing left to call
    SUCCEED();
}

} // namespace
