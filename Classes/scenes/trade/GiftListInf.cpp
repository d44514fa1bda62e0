/*
 * Parses the wheel's answer into locals, hands them to the caller in one go once everything has
 * been read, and turns a draw's prize id into an index in that same list.
 */
#include "scenes/trade/GiftListInf.h"

#include "hexrig/protocol/ListReader.h"

bool ReadGiftList(ReadBuffer& in, int& drawKind, std::vector<GiftListInf>& gifts) {
    std::vector<GiftListInf> read;
    const int kind = in.GetChar();
    const int count = in.GetChar();
    ForEachRecord(
        in, count,
        [](ReadBuffer& b) {
            GiftListInf gift;
            gift.giftId = b.GetShort();
            gift.kind = b.GetChar();
            gift.itemId = b.GetShort();
            gift.amount = b.GetInt();
            return gift;
        },
        [&read](GiftListInf&& gift) {
            // Records past the twelfth are still parsed and then dropped, so an answer ending
            // inside one fails too.
            if (read.size() < static_cast<size_t>(kWheelPlaces)) read.push_back(gift);
        });
    if (in.HasFailed()) return false;
    drawKind = kind;
    gifts = std::move(read);
    return true;
}

int PrizePlace(const std::vector<GiftListInf>& gifts, int prizeId) {
    for (size_t i = 0; i < gifts.size() && i < static_cast<size_t>(kWheelPlaces); ++i)
        if (gifts[i].giftId == prizeId) return static_cast<int>(i);
    return 0;
}
