// The role sheet's links to other screens. A screen joins here once it exists; until then the
// link gives nothing.
#include "scenes/character/RoleLinks.h"

#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "scenes/social/ChatLayer.h"
#include "scenes/social/LeaveMessageLayer.h"

stage::Layer* CreateLeaveMessageForm(const std::string& otherUserId) {
    LeaveMessageLayer::otherUserID = otherUserId;
    LeaveMessageLayer::lmfasong_Tag = LeaveMessageLayer::kModeMessage;
    return LeaveMessageLayer::create();
}

stage::Layer* CreateOtherArmory(const std::string& otherUserId) { return ArmoryLayer::createOther(otherUserId); }

stage::Layer* CreatePersonalShop(int perFunction, const std::string& ownerId) {
    return PersonalShopLayer::createFor(perFunction, ownerId);
}

stage::Node* CreateContextHelp() { return ClassifyHelp::create(); }

bool ReturnToChatRoom(stage::Node* parent) {
    auto* chat = dynamic_cast<ChatLayer*>(parent);
    if (!chat) return false;
    chat->resumePolling();
    return true;
}
