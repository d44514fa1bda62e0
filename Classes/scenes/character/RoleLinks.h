// Where the role sheet reaches the screens of other groups: the message form, another player's
// armory, the personal shops, the contextual help and the chat room it may have been opened from.
// Each returns null (or false) while that screen is not part of the build; the role sheet then
// tells the player that the feature is coming.
#pragma once
#include <string>

namespace stage {
class Layer;
class Node;
} // namespace stage

// The form that leaves a message for `otherUserId`, to be added over the role sheet, or null.
stage::Layer* CreateLeaveMessageForm(const std::string& otherUserId);
// The armory of `otherUserId`, to be added over the role sheet, or null.
stage::Layer* CreateOtherArmory(const std::string& otherUserId);
// A personal shop screen: `perFunction` 6 visits the shop of `ownerId` (added over the role
// sheet), 1 opens the player's own shop (pushed as a scene); null when there is none.
stage::Layer* CreatePersonalShop(int perFunction, const std::string& ownerId);
// The contextual help button for the topic already set in GameData, or null.
stage::Node* CreateContextHelp();
// `parent` is the chat room the sheet was opened from: the transport points at the support server
// again and the room polls its messages every 5 s. False (and nothing changes) for any other parent.
bool ReturnToChatRoom(stage::Node* parent);
