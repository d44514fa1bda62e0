/*
 * Turns the server's tower list into TowerInfo records: a char count, then six fields per tower,
 * which must be read in the order sent because nothing in the buffer marks them.
 */
#include "scenes/contests/TowerInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

TowerInfo ReadOne(ReadBuffer& in) {
    TowerInfo tower;
    tower.towerId = in.GetInt();
    tower.towerName = in.GetString();
    tower.entryPrice = in.GetInt();
    tower.description = in.GetString();
    tower.towerValue = in.GetInt();
    tower.askPrice = in.GetChar();
    return tower;
}

} // namespace

int ReadTowerList(ReadBuffer& in, std::vector<TowerInfo>& out) {
    out.clear();
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
