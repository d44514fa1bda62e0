/*
 * Turns the answer's hill list into records, using a reader that counts its calls because the last
 * entry has extra fields.
 */
#include "scenes/contests/TheKingInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

int ReadHillList(ReadBuffer& in, std::vector<TheKingInf>& out) {
    out.clear();
    const int count = in.GetChar();
    int index = 0;
    auto readOne = [&index, count](ReadBuffer& b) {
        TheKingInf hill;
        hill.hillId = b.GetChar();
        hill.hillName = b.GetString();
        hill.hillKind = b.GetChar();
        hill.remaining = b.GetChar();
        hill.kingId = b.GetString();
        hill.kingName = b.GetString();
        hill.kingNote = b.GetString();
        hill.reward = b.GetShort();
        // With a count of 3 only the third call gets here. An own id of -1 has no name after it,
        // so none is read.
        if (++index == count) {
            hill.ownHillId = b.GetChar();
            if (hill.ownHillId != -1) hill.ownHillName = b.GetString();
        }
        return hill;
    };
    return static_cast<int>(ReadRecords(in, count, out, readOne));
}
