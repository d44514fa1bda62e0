// Reading the pack.
#include "scenes/character/PackInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

int ReadPackList(ReadBuffer& in, std::vector<PackInfo>& out) {
    out.clear();
    // A count byte of 0x80 or more is negative and reads nothing.
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, [](ReadBuffer& b) {
        PackInfo info;
        info.itemId = b.GetShort();
        info.quantity = b.GetShort();
        return info;
    }));
}
