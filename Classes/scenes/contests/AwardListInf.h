// One award that waits on the podium as the game server sends it (answer 1200), and the reading
// of that list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct AwardListInf {
    std::string awardId;    // sent with command 201
    std::string awardText;  // the award's description, wrapped
    std::string awardExtra; // received and kept; not shown
    std::string awardDate;  // shown followed by a space and text 210
    int awardKind = 0;      // the title is text 204 + awardKind
};

// Reads the char count and then up to that many awards into `out` (replacing what it held).
// Reading stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadAwardList(ReadBuffer& in, std::vector<AwardListInf>& out);
