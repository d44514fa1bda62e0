// Any bytes as the answer to each built screen's waiting request, through the screen rig: the
// screen is run afresh, brought to its request, answered, and given a few frames. The first byte
// picks the screen; the second picks raw bytes or one of the screen's whole answers, cut and
// altered by the rest (so the fuzzer starts from answers the screens act on).
#include "support/BuiltScreens.h"

#include "hexrig/protocol/BufferAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Quiet(const char*, const char*, const char*, int) {}

builtscreens::ScreenRig& Rig() {
    static builtscreens::ScreenRig* rig = [] {
#ifdef KAV_FUZZ_ASSETS
        ::setenv("KAV_ASSETS", KAV_FUZZ_ASSETS, 0);
#endif
        auto* r = new builtscreens::ScreenRig;
        std::string why;
        if (!r->setUpRig(&why)) {
            std::fprintf(stderr, "screen rig: %s\n", why.c_str());
            std::abort();
        }
        // The store in memory only: nothing of the fuzzer's reaches the disk.
        stage::KeyValueStore::instance().open("");
        return r;
    }();
    return *rig;
}

std::vector<uint8_t> AnswerBytes(const builtscreens::BuiltScreen& screen, const uint8_t* data, size_t size) {
    if (size < 2 || (data[1] & 1) == 0) return {data + (size < 2 ? size : 2), data + size};
    const builtscreens::Answers whole = screen.answers();
    std::vector<uint8_t> bytes = whole[(data[1] >> 1) % whole.size()];
    if (size < 3) return bytes;
    // Byte 2 cuts (255: keep all), the rest are XORed in from the front.
    if (data[2] != 255 && data[2] < bytes.size()) bytes.resize(data[2]);
    for (size_t i = 3; i < size && i - 3 < bytes.size(); ++i) bytes[i - 3] ^= data[i];
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetBufferAssertSink(&Quiet);
    builtscreens::ScreenRig& rig = Rig();
    const auto& screens = builtscreens::AllBuiltScreens();
    const builtscreens::BuiltScreen& screen = screens[data[0] % screens.size()];

    stage::Director::instance().reset();
    builtscreens::ScreenRig::resetSession();
    rig.resetNet();
    if (!screen.open(rig)) {
        std::fprintf(stderr, "%s sent no request\n", screen.name);
        std::abort();
    }
    rig.answer(AnswerBytes(screen, data, size));
    builtscreens::ScreenRig::frames(3);
    return 0;
}
