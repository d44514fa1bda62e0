// The feature screens that are part of this build. A case returns null until its screen lands.
#include "scenes/hub/HubDestinations.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/contests/PodiumLayer.h"
#include "scenes/contests/TheKingLayer.h"
#include "scenes/help/JournalLayer.h"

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
    case HubDestination::Boss: {
        ChallengeBossLayer* boss = ChallengeBossLayer::create();
        if (boss) boss->setCopyID(args.bossPlace);
        return boss;
    }
    case HubDestination::Journal:
        return JournalLayer::create();
    case HubDestination::Podium:
        return PodiumLayer::create();
    case HubDestination::HeroTower:
        return HeroTowerLayer::create();
    case HubDestination::HillKing:
        return TheKingLayer::create();
    case HubDestination::ChatRooms:
    case HubDestination::Pack:
    case HubDestination::Rankings:
    case HubDestination::NearbyPlayers:
    case HubDestination::Lottery:
    case HubDestination::Tournament:
    case HubDestination::Shop:
    case HubDestination::Armory:
    case HubDestination::Weapons:
    case HubDestination::MentorStudent:
    case HubDestination::Friends:
    case HubDestination::FactionEntry:
    case HubDestination::Inbox:
    case HubDestination::Suggestion:
        return nullptr;
    }
    return nullptr;
}
