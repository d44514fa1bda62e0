// The role sheet's links to other screens. A screen joins here once it exists; until then the
// link gives nothing.
#include "scenes/character/RoleLinks.h"

#include "scenes/help/ClassifyHelp.h"

stage::Layer* CreateLeaveMessageForm(const std::string&) { return nullptr; }

stage::Layer* CreateOtherArmory(const std::string&) { return nullptr; }

stage::Layer* CreatePersonalShop(int, const std::string&) { return nullptr; }

stage::Node* CreateContextHelp() { return ClassifyHelp::create(); }

bool ReturnToChatRoom(stage::Node*) { return false; }
