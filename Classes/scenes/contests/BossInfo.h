// One boss of a place as the game server sends it (answer 1003), and the reading of that list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct BossInfo {
    std::string bossId;    // sent with command 111
    std::string bossName;  // shown under the head
    int level = 0;         // shown as "LV%d"
    bool bossFlag = false; // received and kept
    int headPic = 0;       // the received head index + 1, for "touxiang%02d.png"
};

// Reads the char count and then up to that many bosses into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadBossList(ReadBuffer& in, std::vector<BossInfo>& out);
