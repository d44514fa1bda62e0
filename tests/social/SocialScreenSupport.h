// What the social screen tests share: a logged-in session with the game and support addresses,
// the message box and waiting overlay of any screen, and lookups by tag.
#pragma once
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "hexrig/protocol/GameServer.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"

namespace socialtest {

using contesttest::AnswerBuilder;
using contesttest::RequestBytes;
using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;
using entrytest::Hex;

inline const std::string kQelId = "100001";
inline const std::string kToken = "tok";
inline const std::string kGameUrl = "http://127.0.0.1:8123/vskkavServer/servlet/KavScheduleServlet";
inline const std::string kSupportUrl = "http://127.0.0.1:8124/vskkavSupport/servlet/SupportServlet";

class SocialScreenTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        UserInfo::serverIP = "127.0.0.1";
        UserInfo::serverPost = "8123";
        UserInfo::chatServerPost = "8124";
        HttpConnect::baseRequestURL = GameServerURL();
    }

    // The text of the layer's message box, or "<none>".
    static std::string boxText(stage::Node* layer) {
        stage::Node* box = layer ? layer->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        if (!box) return "<none>";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    static std::string text(int id) { return LoadText(id); }
    // Taps the box's OK (or only) button.
    void confirm(stage::Node* layer) {
        stage::Node* box = layer->getChildByTag(BaseLayer::kMessageBoxTag);
        ASSERT_NE(box, nullptr);
        tap(FindFrame(box, "btn_msgsuccess.png") ? FindFrame(box, "btn_msgsuccess.png")
                                                 : FindFrame(box, "btn_msgfail.png"));
        frames(1);
    }
    static bool waiting(stage::Node* layer) { return layer->getChildByTag(BaseLayer::kWaitingTag) != nullptr; }
    static stage::Node* tagged(stage::Node* root, int tag) {
        return FindNode(root, [tag](stage::Node* n) { return n->tag() == tag; });
    }
    // The first child of `on` that is a T.
    template <class T>
    static T* child(stage::Node* on) {
        for (stage::Node* c : on->children())
            if (auto* found = dynamic_cast<T*>(c)) return found;
        return nullptr;
    }
    // The command of request `index`.
    short commandOf(size_t index) const {
        std::vector<uint8_t> b = body(index);
        return b.size() >= 4 ? static_cast<short>(b[2] << 8 | b[3]) : 0;
    }
    short lastCommand() const { return requestCount() ? commandOf(requestCount() - 1) : 0; }
};

} // namespace socialtest
