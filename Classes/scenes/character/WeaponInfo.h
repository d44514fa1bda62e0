// One weapon the fighter owns as the game server lists it (answer 1011), and the reading of that
// list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct WeaponInfo {
    int weaponId = 0; // key into the weapon table
    std::string name; // the server's name for it; the table's name is the one shown
    int level = 0;
    int slot1Stone = 0; // item id of the soul stone in slot 1, 0 = empty
    int byte3 = 0;      // kept, not used
    int slot2Stone = 0; // item id of the soul stone in slot 2, 0 = empty
    int extra[4] = {};  // bytes 5 to 8: kept, not used

    // The stone in slot 1 or 2 (0 for an empty slot or any other slot number).
    int stoneInSlot(int slot) const { return slot == 1 ? slot1Stone : (slot == 2 ? slot2Stone : 0); }
    void setStoneInSlot(int slot, int itemId);
};

// Reads the int count and then up to that many weapons into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadWeaponList(ReadBuffer& in, std::vector<WeaponInfo>& out);
