// Any bytes as each of the four data files; the first byte chooses the table.
#include "data/dialogueConfiguration.h"
#include "data/packConfiguration.h"
#include "data/SkillConfiguration.h"
#include "data/weaponConfiguration.h"
#include "hexrig/protocol/BufferAssert.h"
#include "stage/base/Log.h"

#include <cstddef>
#include <cstdint>

namespace {
void Quiet(const char*, const char*, const char*, int) {}

template <typename Table>
void Load(const uint8_t* data, size_t size) {
    Table table;
    int64_t read = table.loadSysConfFromBytes(data, size);
    if (read < 0 || table.size() > static_cast<size_t>(read)) __builtin_trap();
    table.loadSysConfFromBytes(data, size); // a second load keeps the first records
    for (int id = -2; id < 64; ++id) (void)table.getSysConf(id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    stage::setLogToStderr(false);
    if (size == 0) return 0;
    switch (data[0] % 4) {
    case 0: Load<packConfiguration>(data + 1, size - 1); break;
    case 1: Load<SkillConfiguration>(data + 1, size - 1); break;
    case 2: Load<weaponConfiguration>(data + 1, size - 1); break;
    case 3: Load<dialogueConfiguration>(data + 1, size - 1); break;
    }
    return 0;
}
