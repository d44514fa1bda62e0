// Reading the challenge list.
#include "scenes/contests/ChallengedInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// The reads must keep this order, since each one takes its bytes from where the one before
// stopped.
ChallengedInfo ReadOne(ReadBuffer& in) {
    ChallengedInfo info;
    info.userId = in.GetString();
    info.name = in.GetString();
    info.level = in.GetChar();
    info.headPic = in.GetChar() + 1;
    info.attrA = in.GetShort();
    info.attrB = in.GetShort();
    info.attrC = in.GetShort();
    info.attrD = in.GetShort();
    info.wins = in.GetInt();
    info.fights = in.GetInt();
    return info;
}

} // namespace

int ReadChallengedList(ReadBuffer& in, std::vector<ChallengedInfo>& out) {
    out.clear();
    // A count byte of 0x80 or more is negative and reads nothing.
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}

long long WinRatePercent(int wins, int fights) {
    if (fights == 0) return 100;
    // The quotient is cut to a whole percent: 2 wins in 3 fights give 200 / 3 = 66. Widening comes
    // before the product, because 30,000,000 wins × 100 would overflow an int.
    return static_cast<long long>(wins) * 100 / fights;
}
