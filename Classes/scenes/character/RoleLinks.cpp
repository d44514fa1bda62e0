// The role sheet's links to other screens. A screen joins here once it exists; until then the
// link gives nothing.
#include "scenes/character/RoleLinks.h"

#include "scenes/help/ClassifyHelp.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"

stage::Layer* CreateLeaveMessageForm(const std::string&) { return nullptr; }

stage::Layer* CreateOtherArmory(const std::string& otherUserId) { return ArmoryLayer::createOther(otherUserId); }

stage::Layer* CreatePersonalShop(int perFunction, const std::string& ownerId) {
    return PersonalShopLayer::createFor(perFunction, ownerId);
}

stage::Node* CreateContextHelp() { return ClassifyHelp::create(); }

bool ReturnToChatRoom(stage::Node*) { return false; }
