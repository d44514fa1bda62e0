// One entry of the player's journal as the game server sends it (answer 1042), and the reading
// of that list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct JournalInf {
    std::string entryId; // sent back with command 43
    std::string text;    // the event's description
    std::string time;    // shown after the kind title
    int kind = 0;        // the title is text 185 + kind

    // Kinds 0, 7 and 10 are fights that can be replayed.
    bool replayable() const { return kind == 0 || kind == 7 || kind == 10; }
};

// Reads the char count and then up to that many entries into `out` (replacing what it held).
// Reading stops where the answer ends; an entry cut short is dropped. Returns the number read.
int ReadJournalList(ReadBuffer& in, std::vector<JournalInf>& out);
