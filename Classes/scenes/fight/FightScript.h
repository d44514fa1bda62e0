// The fight script as it arrives in a fight answer: the header of both fighters with the outcome,
// the fight messages, and the result flags (level-up, and goods dropped in boss fights).
// Reads only through ReadBuffer, so any bytes decode to something without harm.
#pragma once
#include "data/FightData.h"
#include "hexrig/protocol/ReadBuffer.h"

#include <string>
#include <vector>

// Bytes of one message record: int step, char kind, char side, char sub, int value.
constexpr int kFightMessageRecordSize = 11;

// Everything one fight script carries.
struct DecodedFight {
    FightingInfo info;
    std::vector<VideoInfo> messages;
    bool upgrade = false;       // the fighter levelled up
    std::string upgradeInfo;    // its text (only when upgrade)
    bool goodsDropRead = false; // the script had goods-drop fields (boss fights)
    bool goodsDrop = false;     // goods dropped
    std::string goodsDropInfo;  // their text (only when goodsDrop)
};

// Decodes one fight script from the buffer's read position; `bossFight` also reads the goods-drop
// fields. A length field larger than what is left reads only the whole records there are.
DecodedFight DecodeFightScript(ReadBuffer& buffer, bool bossFight);
