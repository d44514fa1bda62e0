// The numbers a character shows on the role sheet and in the challenge list: the six attributes
// (power, defence, luck, agility, speed, vitality), derived from its level like its fight values.
#pragma once

namespace kav::server {

struct CharacterRecord;

struct RoleAttributes {
    int power = 0;
    int defence = 0;
    int luck = 0;
    int agility = 0;
    int speed = 0;
    int vitality = 0;
};

// The character's six attributes.
RoleAttributes roleAttributes(const CharacterRecord& c);

} // namespace kav::server
