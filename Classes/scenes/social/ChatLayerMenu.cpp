// A chat room's buttons and the selection of a player in its list.
#include "scenes/social/ChatLayer.h"

#include "data/UserInfo.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/ChatRequests.h"
#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"

namespace {

constexpr int kHintText = 52;
constexpr int kEmptyText = 53;
constexpr int kChooseFirstText = 338;
constexpr int kLeaveQuestionText = 339;

} // namespace

void ChatLayer::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(m_shown.size())) return;
    const ChatData& m = m_shown[static_cast<size_t>(row)];
    // News and the player's own messages name nobody to act on.
    if (m.senderId == "0" || m.senderId == UserInfo::qelId) return;
    // A second touch only when the row still shows the player selected (the list may have been
    // rebuilt under the selection).
    if (row == m_selectedRow && m.senderId == m_selectedId) {
        PointTransportAtGameServer();
        suspendPolling();
        if (RoleLayer* role = RoleLayer::createOtherRole(m_selectedId, RoleLayer::kChatRole)) {
            addChild(role, kRoleZ);
        } else {
            resumePolling();
        }
    }
    m_selectedRow = row;
    m_selectedId = m.senderId;
    if (auto* label = dynamic_cast<stage::Label*>(getChildByTag(kSelectedTag))) label->setString(m.nickname);
}

void ChatLayer::ChatLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int tag = item->tag();
    if (!hasSelection())
        m_selectedId.assign(1, '0'); // not from a char pointer: GCC 12 misreads that copy (-Wrestrict)
    else if (tag == kChallengeTag || tag == kAddFriendTag || tag == kKickTag)
        suspendPolling();

    auto chooseFirst = [this] {
        showMessage(LoadText(kChooseFirstText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    };
    switch (tag) {
    case kBackTag:
        showMessage(LoadText(kLeaveQuestionText).c_str(), kMessageBoxChoice, this,
                    stage::menuHandler(&ChatLayer::ChatQuit), nullptr);
        break;
    case kSendTag: {
        stage::EditBox* box = inputBox();
        const std::string text = box ? box->text() : std::string();
        if (text.empty() || text == LoadText(kHintText)) {
            showMessage(LoadText(kEmptyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
            break;
        }
        suspendPolling();
        showWaiting(kRequestTimeout, nullptr, nullptr);
        SendSpeekReq(m_tab, m_selectedId, text);
        break;
    }
    case kPublicTabTag: switchTab(kPublicTab); break;
    case kPrivateTabTag: switchTab(kPrivateTab); break;
    case kChallengeTag:
        if (!hasSelection()) return chooseFirst();
        sendChallengeReq();
        break;
    case kAddFriendTag:
        if (!hasSelection()) return chooseFirst();
        // The popup asks the game server as it enters the stage; its answer comes back to it.
        PointTransportAtGameServer();
        if (AddFriend* popup = AddFriend::create(m_selectedId)) addChild(popup, kAddFriendZ);
        resumePolling();
        break;
    case kKickTag:
        if (!hasSelection()) return chooseFirst();
        showWaiting(kRequestTimeout, nullptr, nullptr);
        SendTiRenReq(m_room.roomId, m_selectedId);
        break;
    default: break;
    }
}

void ChatLayer::ChatQuit(stage::Ref*) {
    suspendPolling();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    SendOutRoomReq();
}
