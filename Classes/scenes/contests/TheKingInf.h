// One hill of the hill-king screen as the game server sends it (answer 1600), and the reading of
// that list; the last entry also carries the player's own hill.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct TheKingInf {
    int hillId = 0;       // sent with command 602
    std::string hillName; // drawn one character per line over the hill
    int hillKind = 0;     // 1 gold, 2 honour, anything else experience
    int remaining = 0;    // 0: text 434; otherwise text 435 with this number
    std::string kingId;   // the king's user id, "-1" when the hill has none
    std::string kingName;
    std::string kingNote;    // a second line under the king's name
    int reward = 0;          // shown under the kind icon
    int ownHillId = -1;      // last entry only: the player's own hill, -1 when he holds none
    std::string ownHillName; // last entry only, when ownHillId is not -1
};

// Reads the char count and then up to that many hills into `out` (replacing what it held); the
// last entry of the count also reads the own hill. A hill cut short is dropped. Returns the
// number read.
int ReadHillList(ReadBuffer& in, std::vector<TheKingInf>& out);
