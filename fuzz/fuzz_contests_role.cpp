// Any bytes as the role answer (1010): the sheet is read the way the role screen reads it, and
// its percentage is worked out.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "scenes/character/UserInf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void Quiet(const char*, const char*, const char*, int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
    const UserInf info = ReadRoleInfo(*package.GetBuffer());
    const long long percent = RolePercentage(info.currentValue, info.baseValue);
    if (info.baseValue == 0 && percent != 100) __builtin_trap();
    if (info.name.size() > size || info.factionName.size() > size) __builtin_trap();
    for (const std::string& detail : info.statusDetail)
        if (detail.size() > size) __builtin_trap();
    return 0;
}
