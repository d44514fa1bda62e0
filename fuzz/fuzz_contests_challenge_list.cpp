// Any bytes as the challenge list answer (1044): the opponents are read the way the challenge
// screen reads them, and each row's win rate is worked out.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "scenes/contests/ChallengedInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void Quiet(const char*, const char*, const char*, int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
    std::vector<ChallengedInfo> list;
    const int rows = ReadChallengedList(*package.GetBuffer(), list);
    // The rows are the records read: never more than the answer could hold, never negative.
    if (rows < 0 || static_cast<size_t>(rows) != list.size() || list.size() > size / 20 + 1) __builtin_trap();
    for (const ChallengedInfo& info : list) {
        const long long rate = WinRatePercent(info.wins, info.fights);
        if (info.fights == 0 && rate != 100) __builtin_trap();
        if (info.headPic < -127 || info.headPic > 128) __builtin_trap();
    }
    return 0;
}
