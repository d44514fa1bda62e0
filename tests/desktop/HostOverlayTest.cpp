// What the desktop host draws over the game: toasts go away by themselves on the game's clock, and
// the update dialog keeps every touch from the game until its button lets the game go on.
#include <gtest/gtest.h>

#include "desktop/host/HostOverlay.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/text/Label.h"
#include "stage/ui/MenuItem.h"

using kav::desktop::HostOverlay;

namespace {

// A game layer that counts the touches it is given.
class CountingLayer : public stage::Layer {
public:
    static CountingLayer* create() {
        CountingLayer* l = stage::createObject<CountingLayer>();
        // The layer has to ask for touches; without this the counter would stay 0 and the
        // shielding checks would prove nothing.
        l->setTouchEnabled(true);
        return l;
    }
    // Counts only the beginning of a touch, so one tap adds 1. Returning true claims the touch for
    // this layer.
    bool onTouchBegan(stage::Touch*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class HostOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        // The director is one object shared by all tests, so it is reset before each as well as
        // after.
        director.reset();
        stage::Scene* scene = stage::Scene::create();
        game = CountingLayer::create();
        scene->addChild(game);
        director.runWithScene(scene);
        overlay = HostOverlay::create();
        director.setOverlay(overlay);
        frames(1);
    }
    void TearDown() override { director.reset(); }

    void frames(int n) {
        // Each step is a sixtieth of a second of game time however long it really takes, so 60
        // steps make one second without any sleeping.
        for (int i = 0; i < n; ++i) director.mainLoop(1.0 / 60.0);
    }
    void tapAt(stage::Vec2 p) {
        // Both halves of the tap use touch id 0, and no frame runs between them.
        director.touchDispatcher().touchBegan(0, p);
        director.touchDispatcher().touchEnded(0, p);
    }
    // The centre of the overlay's visible label showing `text`, searched depth first.
    static const stage::Node* find(const stage::Node* node, const std::string& text) {
        // The text must match exactly, and the node must be visible together with its parents, so
        // a hidden label counts as absent.
        if (node->inspectText() == text && node->isVisibleInTree()) return node;
        for (const stage::Node* c : node->children()) {
            if (const stage::Node* hit = find(c, text)) return hit;
        }
        return nullptr;
    }
    stage::Vec2 centreOf(const std::string& text) {
        const stage::Node* n = find(overlay, text);
        EXPECT_NE(n, nullptr) << text;
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so a missing label is turned into an empty point here.
        if (!n) return {};
        stage::Rect r = n->worldBoundingBox();
        return {r.midX(), r.midY()};
    }

    stage::Director& director = stage::Director::instance();
    CountingLayer* game = nullptr;
    HostOverlay* overlay = nullptr;
};

TEST_F(HostOverlayTest, ToastShowsForItsTimeThenGoes) {
    overlay->showToast("Connecting");
    EXPECT_NE(find(overlay, "Connecting"), nullptr);
    // Stops 10 frames before the toast's time is up; the 20 frames after the check lead 10 frames
    // past it. The margins keep rounding of the added steps from deciding the result.
    frames(static_cast<int>(HostOverlay::kToastSeconds * 60) - 10);
    EXPECT_NE(find(overlay, "Connecting"), nullptr);
    frames(20);
    EXPECT_EQ(find(overlay, "Connecting"), nullptr);
}

TEST_F(HostOverlayTest, NewerToastReplacesTheOlder) {
    overlay->showToast("first");
    overlay->showToast("second");
    // No frame runs between the calls and this check, so the older toast must already be gone when
    // showToast returns.
    EXPECT_EQ(find(overlay, "first"), nullptr);
    EXPECT_NE(find(overlay, "second"), nullptr);
}

TEST_F(HostOverlayTest, UpdateDialogShieldsTheGameUntilContinue) {
    int continued = 0;
    overlay->showUpdateDialog("A new version", "https://example.invalid/x.apk", [&] { ++continued; });
    frames(1);
    ASSERT_TRUE(overlay->updateDialogOpen());

    // A point away from the button: the touch must neither reach the layer below nor count as a
    // press.
    tapAt({20, 20});
    EXPECT_EQ(game->touches, 0) << "the game is under the dialog";
    EXPECT_EQ(continued, 0);

    tapAt(centreOf("Continue"));
    EXPECT_EQ(continued, 1);
    // The tap that closes the dialog must not fall through to the game either.
    EXPECT_EQ(game->touches, 0);
    // The dialog is looked at after one more frame, so the test does not demand that it goes
    // within the touch itself.
    frames(1);
    EXPECT_FALSE(overlay->updateDialogOpen());

    // The same point as before; now that the dialog is gone the game gets the touch, and the
    // callback has still run just once.
    tapAt({20, 20});
    EXPECT_EQ(game->touches, 1) << "touches reach the game again";
    EXPECT_EQ(continued, 1);
}

TEST_F(HostOverlayTest, ClosingTheDialogFromOutsideCallsNothing) {
    int continued = 0;
    overlay->showUpdateDialog("m", "a", [&] { ++continued; });
    frames(1);
    // Closing from the host's side is not the player's consent, so the callback must stay
    // uncalled, while the shield goes as it does after the button.
    overlay->closeUpdateDialog();
    frames(1);
    EXPECT_FALSE(overlay->updateDialogOpen());
    tapAt({240, 300});
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(game->touches, 1);
}

} // namespace
