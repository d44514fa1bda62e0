// The feature screens the hub leads to. Each feature's screen joins the build by making its case
// in createHubDestination return it; until then the case gives null and the hub tells the player
// that the feature is not available in this build.
#pragma once
#include <string>

namespace stage {
class Layer;
}

enum class HubDestination {
    Role,          // the player's role sheet
    Skill,         // skills
    Journal,       // the journal
    ChatRooms,     // the chat hall
    Pack,          // the pack
    Rankings,      // rankings
    Podium,        // podium awards
    NearbyPlayers, // nearby players
    Lottery,       // the lottery
    Tournament,    // the martial tournament
    HillKing,      // king of the hill
    Shop,          // a shop (HubDestinationArgs::shop: 1, 2 or 3)
    Armory,        // the armory
    Weapons,       // weapons and soul stones
    MentorStudent, // mentor and students
    Friends,       // friends
    FactionEntry,  // the faction entry
    Challenge,     // the challenge list
    HeroTower,     // the hero tower
    Inbox,         // mail
    Boss,          // a boss place (HubDestinationArgs::bossPlace: 1 to 5)
    OtherRole,     // another player's role sheet, laid over the hub (HubDestinationArgs::userId)
    Suggestion,    // the suggestion form, laid over the hub
};

struct HubDestinationArgs {
    int shop = 0;       // which shop
    int bossPlace = 0;  // which boss place
    std::string userId; // whose role sheet
};

// A new screen for the destination (an overlay for OtherRole and Suggestion), set up with `args`;
// null while that screen is not part of this build.
stage::Layer* createHubDestination(HubDestination destination, const HubDestinationArgs& args = {});
