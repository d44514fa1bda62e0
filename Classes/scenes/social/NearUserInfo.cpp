/*
 * Turns a nearby list answer into player records and works out the percentage shown on a player's
 * card.
 */
#include "scenes/social/NearUserInfo.h"

#include "hexrig/protocol/ReadBuffer.h"

std::vector<NearUserInfo> ReadNearUsers(ReadBuffer& in) {
    std::vector<NearUserInfo> out;
    const int n = in.GetChar();
    for (int i = 0; i < n && !in.HasFailed(); ++i) {
        NearUserInfo u;
        u.userId = in.GetString();
        u.name = in.GetString();
        u.level = in.GetChar();
        u.head = in.GetChar() + 1;
        u.attribute1 = in.GetShort();
        u.attribute4 = in.GetShort();
        u.attribute5 = in.GetShort();
        u.attribute6 = in.GetShort();
        u.currentValue = in.GetInt();
        u.baseValue = in.GetInt();
        u.factionName = in.GetString();
        // The last player may have been cut off half way; it is dropped here.
        if (!in.HasFailed()) out.push_back(u);
    }
    return out;
}

int NearUserPercent(const NearUserInfo& u) {
    if (u.baseValue == 0) return 100;
    // Widened before multiplying, because current × 100 can pass the int range. 45 of 60 gives 75,
    // and the division drops the fraction.
    return static_cast<int>(static_cast<long long>(u.currentValue) * 100 / u.baseValue);
}
