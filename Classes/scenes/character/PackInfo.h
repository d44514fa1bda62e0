// One item held in the pack as the game server lists them (answer 1015), and the reading of that
// list.
#pragma once
#include <vector>

class ReadBuffer;

struct PackInfo {
    int itemId = 0; // key into the item table
    int quantity = 0;
};

// Reads the char count and then up to that many items into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadPackList(ReadBuffer& in, std::vector<PackInfo>& out);
