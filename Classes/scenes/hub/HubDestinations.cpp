// The feature screens that are part of this build. A case returns null until its screen lands.
#include "scenes/hub/HubDestinations.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/factions/FactionLoginLayer.h"

stage::Layer* createHubDestination(HubDestination destination, const HubDestinationArgs& args) {
    switch (destination) {
    case HubDestination::Challenge:
        return ChallengeLayer::create();
    case HubDestination::Role:
        return RoleLayer::create();
    case HubDestination::OtherRole:
        return RoleLayer::createOtherRole(args.userId);
    case HubDestination::Skill:
        return SkillLayer::create();
    case HubDestination::FactionEntry:
        return FactionLoginLayer::create();
    case HubDestination::Boss: {
        ChallengeBossLayer* boss = ChallengeBossLayer::create();
        if (boss) boss->setCopyID(args.bossPlace);
        return boss;
    }
    case HubDestination::Journal:
    case HubDestination::ChatRooms:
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
    case HubDestination::Friends:
    case HubDestination::HeroTower:
    case HubDestination::Inbox:
    case HubDestination::Suggestion:
        return nullptr;
    }
    return nullptr;
}
