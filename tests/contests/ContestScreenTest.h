// What the contest screens' tests share: a signed-in player with a game server address, and
// reading the message box, the waiting overlay and the fight scene laid over a screen.
#pragma once
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "scenes/fight/FightLayer.h"
#include "stage/text/Label.h"

namespace contesttest {

inline const std::string kPlayerId = "100001";
inline const std::string kPlayerToken = "tok";

class ContestScreenTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        UserInfo::qelId = kPlayerId;
        UserInfo::token = kPlayerToken;
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
    }
    // The running screen.
    stage::Node* current() const {
        stage::Scene* scene = stage::Director::instance().runningScene();
        return scene && !scene->children().empty() ? scene->children().front() : nullptr;
    }
    // The text of the message box over the running screen, or "<none>".
    std::string messageText() const {
        stage::Node* screen = current();
        stage::Node* box = screen ? screen->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        if (!box) return "<none>";
        stage::Node* label =
            entrytest::FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    // Taps the box's OK (the success button, the right one of a choice, or the one fail button).
    void confirmMessage() {
        stage::Node* box = current() ? current()->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        ASSERT_NE(box, nullptr) << "no message box";
        stage::Node* ok = entrytest::FindFrame(box, "btn_msgsuccess.png");
        if (!ok) ok = entrytest::FindFrame(box, "btn_msgfail.png");
        ASSERT_NE(ok, nullptr);
        tap(ok);
        frames(2);
    }
    bool waiting() const { return current() && current()->getChildByTag(BaseLayer::kWaitingTag) != nullptr; }
    FightLayer* fightOver(stage::Node* screen) const {
        for (stage::Node* child : screen->children())
            if (auto* f = dynamic_cast<FightLayer*>(child)) return f;
        return nullptr;
    }
};

} // namespace contesttest
