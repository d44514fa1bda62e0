// The feature screens that are part of this build. A case returns null until its screen lands.
#include "scenes/hub/HubDestinations.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/social/ChatRoomLayer.h"
#include "scenes/social/FriendsLayer.h"
#include "scenes/social/InboxLayer.h"
#include "scenes/social/LeaveMessageLayer.h"

stage::Layer* createHubDestination(HubDestination destination, const HubDestinationArgs& args) {
    switch (destination) {
    case HubDestination::Challenge:
        return ChallengeLayer::create();
    case HubDestination::Role:
        return RoleLayer::create();
    case HubDestination::OtherRole:
        return RoleLayer::createOtherRole(args.userId);
    case HubDestination::ChatRooms:
        return ChatRoomLayer::create();
    case HubDestination::Friends:
        return FriendsLayer::create();
    case HubDestination::Inbox:
        return InboxLayer::create();
    case HubDestination::Suggestion:
        LeaveMessageLayer::lmfasong_Tag = LeaveMessageLayer::kModeSuggestion;
        return LeaveMessageLayer::create();
    case HubDestination::Skill:
    case HubDestination::Journal:
    case HubDestination::Pack:
    case HubDestination::Rankings:
    case HubDestination::Podium:
    case HubDestination::NearbyPlayers:
    case HubDestination::Lottery:
    case HubDestination::Tournament:
    case HubDestination::HillKing:
    case HubDestination::Shop:
    case HubDestination::Armory:
    case HubDestination::Weapons:
    case HubDestination::MentorStudent:
    case HubDestination::FactionEntry:
    case HubDestination::HeroTower:
    case HubDestination::Boss:
        return nullptr;
    }
    return nullptr;
}
