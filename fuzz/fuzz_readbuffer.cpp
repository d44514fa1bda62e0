// Reads any bytes as a sequence of fields: the first byte of each step chooses the field kind and
// byte order, so every read path (numbers, both string forms, skips and positions) meets damaged input.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

#include <cstddef>
#include <cstdint>

namespace {
void Quiet(const char*, const char*, const char*, int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    if (size == 0) return 0;
    ReadBuffer buffer;
    buffer.SetEndian(data[0] & 1 ? kEndianBig : kEndianSmall);
    buffer.Attach(data, static_cast<uint32_t>(size));
    buffer.Skip(1);
    for (int step = 0; step < 4096 && !buffer.IsExhausted(); ++step) {
        uint32_t before = buffer.GetPos();
        switch (static_cast<uint8_t>(buffer.GetChar()) % 9) {
        case 0: buffer.GetChar(); break;
        case 1: buffer.GetShort(); break;
        case 2: buffer.GetInt(); break;
        case 3: buffer.GetFloat(); break;
        case 4: buffer.GetString(); break;
        case 5: buffer.Skip(static_cast<uint8_t>(buffer.GetChar())); break;
        case 6:
            buffer.SetPos(static_cast<uint32_t>(buffer.GetInt()));
            if (buffer.GetPos() <= before) buffer.SetPos(before + 1);
            break;
        case 7: {
            std::vector<std::string> list;
            ReadRecords(buffer, buffer.GetChar(), list, [](ReadBuffer& in) { return in.GetString(); });
            break;
        }
        case 8: buffer.GetCurAddr(); break;
        }
        if (buffer.GetPos() > buffer.GetSize()) __builtin_trap();
    }
    return 0;
}
