// The topic of the contextual help pop-up; each selects its run of help texts.
#pragma once
#include <cstdint>

enum HelpEnum : int32_t {
    kHelpMain = 0,         // main hub
    kHelpFaction = 1,      // faction screens
    kHelpUnused = 2,       // texts 74-80, shown by no screen
    kHelpFriends = 3,      // friends, mentor and student
    kHelpSkillWeapon = 4,  // skills, weapons and soul stones
    kHelpArmory = 5,       // armory and storage
    kHelpTower = 6,        // hero tower
    kHelpRole = 7,         // role screen
    kHelpHillKing = 8,     // hill king
    kHelpPersonalShop = 9, // personal shop
    kHelpChat = 10,        // chat
};
