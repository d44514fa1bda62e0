// Reading the soul-stone list.
#include "scenes/character/HunShiInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

// Each record is two ints, item id before quantity, and the reads in the lambda must keep that
// order to stay aligned.
int ReadHunShiList(ReadBuffer& in, std::vector<HunShiInfo>& out) {
    out.clear();
    const int count = in.GetInt();
    return static_cast<int>(ReadRecords(in, count, out, [](ReadBuffer& b) {
        HunShiInfo info;
        info.itemId = b.GetInt();
        info.quantity = b.GetInt();
        return info;
    }));
}
