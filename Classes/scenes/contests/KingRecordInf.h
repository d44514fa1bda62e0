// One of the player's hill fights (answer 1604), and the reading of that list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct KingRecordInf {
    std::string recordId; // sent with command 43
    std::string description;
};

// Reads the char count and then up to that many records into `out` (replacing what it held).
// A record cut short is dropped. Returns the number read.
int ReadKingRecords(ReadBuffer& in, std::vector<KingRecordInf>& out);
