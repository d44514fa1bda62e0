// The feature screens the hub leads to, by destination.
#include "scenes/hub/HubDestinations.h"

#include "scenes/character/PackLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/character/WeaponLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/contests/PodiumLayer.h"
#include "scenes/contests/TheKingLayer.h"
#include "scenes/contests/WuLinLayer.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/help/JournalLayer.h"
#include "scenes/social/ChatRoomLayer.h"
#include "scenes/social/FriendsLayer.h"
#include "scenes/social/InboxLayer.h"
#include "scenes/social/LeaveMessageLayer.h"
#include "scenes/social/MentorStudentLayer.h"
#include "scenes/social/NearUserLayer.h"
#include "scenes/social/RankLayer.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/LotteryLayer.h"
#include "scenes/trade/ShopLayer.h"

// Turns a destination into a newly created screen, which the hub then puts on the stage in its own
// place or lays over itself. Where a screen needs to know more than its type, the matching field
// of `args` is handed over before the caller gets the screen: as a factory argument, through a
// static of the target class, or through a setter. A null from a screen's create is passed on as
// it is, and the hub answers it with a message.
stage::Layer* createHubDestination(HubDestination destination, const HubDestinationArgs& args) {
    switch (destination) {
    case HubDestination::Challenge: return ChallengeLayer::create();
    case HubDestination::Role: return RoleLayer::create();
    case HubDestination::OtherRole: return RoleLayer::createOtherRole(args.userId);
    // The shop number is a static written ahead of create, so it is already in place while the
    // shop is being built.
    case HubDestination::Shop: ShopLayer::to_witch_shop = args.shop; return ShopLayer::create();
    case HubDestination::Armory: return ArmoryLayer::create();
    case HubDestination::Lottery: return LotteryLayer::create();
    case HubDestination::Weapons: return WeaponLayer::create();
    case HubDestination::Pack: return PackLayer::create();
    case HubDestination::ChatRooms: return ChatRoomLayer::create();
    case HubDestination::Friends: return FriendsLayer::create();
    case HubDestination::Inbox: return InboxLayer::create();
    case HubDestination::Suggestion:
        // The form's mode is also a static and has to be set before create for the same reason.
        LeaveMessageLayer::lmfasong_Tag = LeaveMessageLayer::kModeSuggestion;
        return LeaveMessageLayer::create();
    case HubDestination::Skill: return SkillLayer::create();
    case HubDestination::FactionEntry: return FactionLoginLayer::create();
    case HubDestination::Boss: {
        ChallengeBossLayer* boss = ChallengeBossLayer::create();
        // The place is set after creation, so a failed create must be tested first; the null is
        // then returned like that of any other screen.
        if (boss) boss->setCopyID(args.bossPlace);
        return boss;
    }
    case HubDestination::Journal: return JournalLayer::create();
    case HubDestination::Podium: return PodiumLayer::create();
    case HubDestination::Rankings: return RankLayer::create();
    case HubDestination::MentorStudent: return MentorStudentLayer::create();
    case HubDestination::NearbyPlayers: return NearUserLayer::create();
    case HubDestination::HeroTower: return HeroTowerLayer::create();
    case HubDestination::HillKing: return TheKingLayer::create();
    case HubDestination::Tournament: return WuLinLayer::create();
    }
    // Each enumerator returns from its own case, so only a value outside the enumeration gets
    // here.
    return nullptr;
}
