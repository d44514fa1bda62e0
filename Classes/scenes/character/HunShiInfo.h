// One kind of soul stone the player holds as the game server lists them (answer 1016), and the
// reading of that list.
#pragma once
#include <vector>

class ReadBuffer;

struct HunShiInfo {
    int itemId = 0; // key into the item table
    int quantity = 0;
};

// Reads the int count and then up to that many stones into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadHunShiList(ReadBuffer& in, std::vector<HunShiInfo>& out);
