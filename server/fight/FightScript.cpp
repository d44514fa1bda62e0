// Writing fight scripts with the client's own write buffer.
#include "server/fight/FightScript.h"

#include "hexrig/protocol/SendPackage.h"
#include "hexrig/protocol/WriteBuffer.h"

#include <algorithm>

namespace kav::server {
namespace {

// Turns a finished FightScript into the client's big-endian bytes. encodeFightScript writes both
// sides through writeSide, so they share one shape, then the result fields, the messages and the
// optional texts, in the fixed order the client reads. Numbers are clamped before each narrowing
// cast, so a level of 200 goes out as 127 instead of wrapping to a negative byte.
void writeSide(WriteBuffer& out, const FightScriptSide& side) {
    out.Write(side.id.c_str());
    out.Write(side.name.c_str());
    out.Write(static_cast<char>(std::clamp(side.level, -128, 127)));
    out.Write(static_cast<char>(std::clamp(side.head, -128, 127)));
    out.Write(static_cast<short>(std::clamp(side.life, -32768, 32767)));
}

} // namespace

std::vector<uint8_t> encodeFightScript(const FightScript& script) {
    WriteBuffer out(1024, kEndianBig);
    out.SetGrowLimit(SendPackage::kMaxPacketSize);
    writeSide(out, script.left);
    writeSide(out, script.right);
    out.Write(static_cast<char>(script.isLost ? 1 : 0));
    out.Write(static_cast<char>(std::clamp(script.winAmount, 0, 127)));
    out.Write(static_cast<char>(std::clamp(script.loseAmount, 0, 127)));
    // The length counts bytes, not messages: each record below takes 4 + 1 + 1 + 1 + 4 = 11, so 20
    // messages announce 220.
    out.Write(static_cast<int>(script.messages.size() * 11));
    for (const FightMessage& m : script.messages) {
        out.Write(static_cast<int>(m.step));
        out.Write(static_cast<char>(m.kind));
        out.Write(static_cast<char>(m.leftSide ? 1 : 0));
        out.Write(static_cast<char>(m.sub));
        out.Write(static_cast<int>(m.value));
    }
    out.Write(static_cast<char>(script.levelUpText ? 1 : 0));
    if (script.levelUpText) out.Write(script.levelUpText->c_str());
    if (script.bossFight) {
        out.Write(static_cast<char>(script.goodsDropText ? 1 : 0));
        if (script.goodsDropText) out.Write(script.goodsDropText->c_str());
    }
    // A script that outgrew the limit is dropped whole, so callers get complete bytes or none.
    if (out.HasFailed()) return {};
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}

} // namespace kav::server
