// The screen harness set up for the trade screens: a session, the game server's address, the
// item table, and readers of the message box a screen shows.
#pragma once
#include "support/AnswerBuilder.h"
#include "support/ScreenHarness.h"

#include "data/packConfiguration.h"
#include "stage/text/Label.h"

namespace tradetest {

using contesttest::AnswerBuilder;
using contesttest::RequestBytes;
using entrytest::CollectNodes;
using entrytest::FindFrame;
using entrytest::FindNode;
using entrytest::FindText;

inline const std::string kQelId = "100001";
inline const std::string kToken = "tok";

// A request's bytes: the command, the session and then `fields` written by `write`.
template <class Write>
std::vector<uint8_t> RequestWith(short command, Write write, int capacity = 128) {
    SendPackage p(capacity, kEndianBig);
    p.SetCommand(command);
    p.GetBuffer()->Write(kQelId.c_str());
    p.GetBuffer()->Write(kToken.c_str());
    write(*p.GetBuffer());
    return {p.GetData(), p.GetData() + p.GetDataSize()};
}

class TradeScreenTest : public entrytest::ScreenTest {
protected:
    void SetUp() override {
        entrytest::ScreenTest::SetUp();
        UserInfo::qelId = kQelId;
        UserInfo::token = kToken;
        HttpConnect::baseRequestURL = "http://127.0.0.1:1/vskkavServer/servlet/KavScheduleServlet";
        Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
    }
    // The text of the message box `layer` shows, or "" when none is open.
    static std::string message(stage::Node* layer) {
        stage::Node* box = layer ? layer->getChildByTag(BaseLayer::kMessageBoxTag) : nullptr;
        if (!box) return "";
        stage::Node* label = FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; });
        return label ? label->inspectText() : "";
    }
    // Presses the open message box's OK (or single) button.
    void confirm(stage::Node* layer) {
        stage::Node* box = layer->getChildByTag(BaseLayer::kMessageBoxTag);
        ASSERT_NE(box, nullptr);
        tap(FindFrame(box, "btn_msgsuccess.png") ? FindFrame(box, "btn_msgsuccess.png")
                                                 : FindFrame(box, "btn_msgfail.png"));
    }
    static std::vector<stage::Node*> nodesWithFrame(stage::Node* root, const std::string& frame) {
        std::vector<stage::Node*> out;
        CollectNodes(
            root, [&](stage::Node* n) { return n->inspectFrame() == frame; }, out);
        return out;
    }
};

} // namespace tradetest
