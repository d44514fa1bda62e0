// Decodes any bytes as a fight script, through the decoder and through GameData as a screen does.
// The first byte chooses the fight source (boss or not) and whether the rest is laid over the
// guide fight's bytes, so that random runs also reach the message records and the result flags.
#include "data/GameData.h"
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "scenes/fight/FightScript.h"
#include "scenes/fight/GuideFightScript.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void Quiet(const char*, const char*, const char*, int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // GameData points failed checks at the engine log when it is made; they are expected here.
    static GameData* game = [] {
        auto* made = new GameData;
        SetBufferAssertSink(&Quiet);
        return made;
    }();
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (mode & 2) {
        // Overlay: the guide fight with the input XOR-ed over it from an offset the input chooses.
        std::span<const unsigned char> guide = GuideFightScriptBytes();
        std::vector<uint8_t> mixed(guide.begin(), guide.end());
        const size_t offset = (mode >> 2) * 4 % mixed.size();
        for (size_t i = 0; i < bytes.size(); ++i) {
            const size_t at = offset + i;
            if (at < mixed.size())
                mixed[at] ^= bytes[i];
            else
                mixed.push_back(bytes[i]);
        }
        bytes.swap(mixed);
    }

    ReadBuffer buffer(0, kEndianBig);
    if (!bytes.empty()) buffer.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    DecodedFight fight = DecodeFightScript(buffer, mode & 1);
    if (buffer.GetPos() > buffer.GetSize()) __builtin_trap();
    if (fight.messages.size() * kFightMessageRecordSize > bytes.size()) __builtin_trap();

    game->setSource(mode & 1 ? kFightSourceBoss : kFightSourceChallenge);
    ReadBuffer again(0, kEndianBig);
    if (!bytes.empty()) again.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    game->setFightInfo(&again);
    if (game->getVideoInfo().size() != fight.messages.size()) __builtin_trap();
    return 0;
}
