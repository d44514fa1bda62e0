// One opponent of the challenge list as the game server sends it (answer 1044), the reading of
// that list, and the win rate a row shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ReadBuffer;

struct ChallengedInfo {
    std::string userId; // sent with commands 114 and 46, and given to the role screen
    std::string name;
    int level = 0;
    int headPic = 0; // the received head index + 1, for "touxiang%02d.png"
    int attrA = 0;   // shown beside texts 14, 17, 18 and 19
    int attrB = 0;
    int attrC = 0;
    int attrD = 0;
    int wins = 0;
    int fights = 0;
};

// Reads the char count and then up to that many opponents from the read position into `out`
// (replacing what it held). Reading stops where the answer ends; a record cut short is dropped.
// Returns the number of opponents read, which is also the number of rows.
int ReadChallengedList(ReadBuffer& in, std::vector<ChallengedInfo>& out);

// wins × 100 / fights in whole numbers (computed in 64 bits), or 100 when fights is 0.
long long WinRatePercent(int wins, int fights);
