/*
 * Turns a counted list of string pairs into records, leaving the loop to ReadRecords and supplying
 * just the count and the field order.
 */
#include "scenes/contests/WuLinTopData.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

WuLinTopData ReadOne(ReadBuffer& in) {
    WuLinTopData pair;
    pair.first = in.GetString();
    pair.second = in.GetString();
    return pair;
}

} // namespace

int ReadWuLinPairs(ReadBuffer& in, std::vector<WuLinTopData>& out) {
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
