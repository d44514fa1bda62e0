// Feeds any bytes to the readers of the entry flow's answers (update check, quick registration,
// login with its server list, verify, create, proposed name), as the screens read them.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "scenes/entry/EntryAnswers.h"

#include <cstddef>
#include <cstdint>

namespace {
void Quiet(const char*, const char*, const char*, int) {}

// Every list reader must stop where the bytes end: at most one server per byte, plus entry 0.
void CheckList(const std::vector<ServerListInfo>& servers, size_t size) {
    if (servers.empty() || servers.size() > size + 1) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    static const uint8_t kNone = 0;
    // Each reader gets its own copy of the packet, as each answer arrives on its own.
    {
        RecvPackage p(size ? data : &kNone, static_cast<uint32_t>(size), kEndianBig);
        UpdateCheckAnswer a = ReadUpdateCheckAnswer(*p.GetBuffer());
        (void)(a.newestVersion % 2);
    }
    {
        RecvPackage p(size ? data : &kNone, static_cast<uint32_t>(size), kEndianBig);
        CheckList(ReadQuickRegistrationAnswer(*p.GetBuffer()).servers, size);
    }
    {
        RecvPackage p(size ? data : &kNone, static_cast<uint32_t>(size), kEndianBig);
        CheckList(ReadLoginAnswer(*p.GetBuffer()).servers, size);
    }
    {
        RecvPackage p(size ? data : &kNone, static_cast<uint32_t>(size), kEndianBig);
        ReadVerifyAnswer(*p.GetBuffer());
        ReadCreateCharacterAnswer(*p.GetBuffer());
        ReadProposedName(*p.GetBuffer());
    }
    return 0;
}
