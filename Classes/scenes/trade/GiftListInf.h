// One gift of the lottery wheel (answer 1205) and the reading of the wheel and of a draw (1206).
// A reader that runs past the end of the answer reports failure and the screen keeps nothing.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct GiftListInf {
    int giftId = 0; // matched against the prize id of a draw
    int kind = 0;   // read, not used
    int itemId = 0; // key into the item table; 0: coins
    int amount = 0; // shown under the gift
};

// The wheel holds twelve places; gifts past the twelfth are not kept.
constexpr int kWheelPlaces = 12;

// Char draw kind, char count, the gifts (at most the first twelve kept). False (and nothing
// changed) when the answer ends inside a gift.
bool ReadGiftList(ReadBuffer& in, int& drawKind, std::vector<GiftListInf>& gifts);
// The place the wheel stops on for `prizeId`: the first gift with that id, 0 when none has it.
int PrizePlace(const std::vector<GiftListInf>& gifts, int prizeId);
