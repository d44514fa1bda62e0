// Wraps any bytes as an answer packet and reads its body the way screens do: a list of records
// whose count comes from the packet, each with every field kind.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void Quiet(const char*, const char*, const char*, int) {}

struct Record {
    std::string id;
    int level = 0;
    short life = 0;
    float scale = 0;
    std::string name;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
    (void)package.GetCommand();
    (void)package.GetStatus();
    (void)package.GetOrder();
    (void)package.GetDataSize();
    ReadBuffer* in = package.GetBuffer();
    std::string head = in->GetString();
    std::vector<Record> records;
    int64_t count = in->GetInt();
    ReadRecords(*in, count, records, [](ReadBuffer& b) {
        Record r;
        r.id = b.GetString();
        r.level = b.GetChar();
        r.life = b.GetShort();
        r.scale = b.GetFloat();
        r.name = b.GetString();
        return r;
    });
    if (records.size() > size) __builtin_trap();

    // Whatever was read goes back out in a request of the smallest capacity.
    SendPackage echo(8, kEndianBig);
    echo.SetCommand(package.GetCommand());
    echo.GetBuffer()->Write(head.c_str());
    for (const Record& r : records) {
        echo.GetBuffer()->Write(r.id.c_str());
        echo.GetBuffer()->Write(r.level);
        echo.GetBuffer()->Write(r.life);
        echo.GetBuffer()->Write(r.scale);
        echo.GetBuffer()->Write(r.name.c_str());
    }
    if (echo.IsComplete() && !echo.GetData()) __builtin_trap();
    return 0;
}
