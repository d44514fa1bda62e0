/*
 * Decodes a boss list; ReadOne takes the fields in the order they arrive and stores the head index
 * plus one, so a received 0 picks touxiang01.png.
 */
#include "scenes/contests/BossInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

BossInfo ReadOne(ReadBuffer& in) {
    BossInfo info;
    info.bossId = in.GetString();
    info.bossName = in.GetString();
    info.level = in.GetChar();
    info.bossFlag = in.GetChar() != 0;
    info.headPic = in.GetChar() + 1;
    return info;
}

} // namespace

int ReadBossList(ReadBuffer& in, std::vector<BossInfo>& out) {
    out.clear();
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
