// One tower of the hero tower's selection list as the game server sends it (answer 1250), and
// the reading of that list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct TowerInfo {
    int towerId = 0;         // sent with commands 251 .. 253
    std::string towerName;   // received and kept; not shown
    int entryPrice = 0;      // 0: free (text 170); otherwise the price followed by text 25
    std::string description; // shown beside text 175 for the selected tower
    int towerValue = 0;      // shown beside text 176 for the selected tower
    int askPrice = 0;        // 1: entering asks to confirm entryPrice first
};

// Reads the char count and then up to that many towers into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadTowerList(ReadBuffer& in, std::vector<TowerInfo>& out);
