// The feature screens that are part of this build. A case returns null until its screen lands.
#include "scenes/hub/HubDestinations.h"

#include "scenes/character/PackLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/character/WeaponLayer.h"
#include "scenes/contests/ChallengeLayer.h"

stage::Layer* createHubDestination(HubDestination destination, const HubDestinationArgs& args) {
    switch (destination) {
    case HubDestination::Challenge:
        return ChallengeLayer::create();
    case HubDestination::Role:
        return RoleLayer::create();
    case HubDestination::OtherRole:
        return RoleLayer::createOtherRole(args.userId);
    case HubDestination::Weapons:
        return WeaponLayer::create();
    case HubDestination::Pack:
        return PackLayer::create();
    case HubDestination::Skill:
    case HubDestination::Journal:
    case HubDestination::ChatRooms:
    case HubDestination::Rankings:
    case HubDestination::Podium:
    case HubDestination::NearbyPlayers:
    case HubDestination::Lottery:
    case HubDestination::Tournament:
    case HubDestination::HillKing:
    case HubDestination::Shop:
    case HubDestination::Armory:
    case HubDestination::MentorStudent:
    case HubDestination::Friends:
    case HubDestination::FactionEntry:
    case HubDestination::HeroTower:
    case HubDestination::Inbox:
    case HubDestination::Boss:
    case HubDestination::Suggestion:
        return nullptr;
    }
    return nullptr;
}
