// Builds fight-script bytes the way the game server writes them, for the fight tests and benchmarks.
#pragma once
#include "data/FightData.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "hexrig/protocol/WriteBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Writes a fight answer field by field in big-endian order and wraps the bytes in a read buffer
// for the decoder. The order is the left fighter, the right fighter, the result bytes, the length
// of the message block, the messages, the level-up flag and the optional goods-drop fields. Tests
// can also send a wrong length, part records and surplus bytes, so nothing here checks that the
// content is consistent.
struct ScriptMessage {
    int step = 0;
    int kind = 0;
    int side = 0; // the side byte as sent: non-zero is the left fighter
    int sub = 0;
    int value = 0;
};

// The defaults give a complete answer without messages, so a test sets only the fields it is
// about.
struct ScriptContent {
    std::string leftId = "100158", leftName = "Left", rightId = "100217", rightName = "Right";
    int leftLevel = 10, leftHead = 0, leftLife = 500, rightLevel = 9, rightHead = 1, rightLife = 400;
    int isLost = 0, winAmount = 6, loseAmount = 3;
    std::vector<ScriptMessage> messages;
    std::optional<int32_t> messagesLength;               // default: 11 bytes per message
    std::vector<uint8_t> extraMessageBytes;              // appended inside the message block
    std::optional<std::string> upgradeText;              // level-up flag 1 and this text
    std::optional<std::optional<std::string>> goodsDrop; // goods-drop fields: flag 0, or 1 and text
    std::vector<uint8_t> trailer;                        // bytes after everything
};

inline std::vector<uint8_t> BuildFightScript(const ScriptContent& content) {
    WriteBuffer out(64, kEndianBig);
    out.SetGrowLimit(1u << 24);
    auto side = [&out](const std::string& id, const std::string& name, int level, int head, int life) {
        out.Write(id.c_str());
        out.Write(name.c_str());
        // Level and head travel as one signed byte each (-128 to 127) and life as a short; larger
        // values are cut by the casts.
        out.Write(static_cast<char>(level));
        out.Write(static_cast<char>(head));
        out.Write(static_cast<short>(life));
    };
    side(content.leftId, content.leftName, content.leftLevel, content.leftHead, content.leftLife);
    side(content.rightId, content.rightName, content.rightLevel, content.rightHead, content.rightLife);
    out.Write(static_cast<char>(content.isLost));
    out.Write(static_cast<char>(content.winAmount));
    out.Write(static_cast<char>(content.loseAmount));
    // A record is 4 + 1 + 1 + 1 + 4 = 11 bytes, so three messages and no extra bytes give 33. A
    // length set by the test is sent unchanged, even if it is negative or too large.
    const int32_t length = content.messagesLength.value_or(
        static_cast<int32_t>(content.messages.size() * 11 + content.extraMessageBytes.size()));
    out.Write(static_cast<int>(length));
    for (const ScriptMessage& m : content.messages) {
        out.Write(static_cast<int>(m.step));
        out.Write(static_cast<char>(m.kind));
        out.Write(static_cast<char>(m.side));
        out.Write(static_cast<char>(m.sub));
        out.Write(static_cast<int>(m.value));
    }
    for (uint8_t b : content.extraMessageBytes) out.Write(static_cast<unsigned char>(b));
    out.Write(static_cast<char>(content.upgradeText ? 1 : 0));
    if (content.upgradeText) out.Write(content.upgradeText->c_str());
    // An empty outer optional writes nothing at all, while an empty inner one still writes a flag
    // of 0.
    if (content.goodsDrop) {
        out.Write(static_cast<char>(*content.goodsDrop ? 1 : 0));
        if (*content.goodsDrop) out.Write((*content.goodsDrop)->c_str());
    }
    for (uint8_t b : content.trailer) out.Write(static_cast<unsigned char>(b));
    // Only the bytes up to the write position belong to the answer, not the whole capacity.
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}

// A big-endian read buffer holding `bytes`, positioned at the start.
inline std::unique_ptr<ReadBuffer> ScriptBuffer(const std::vector<uint8_t>& bytes) {
    auto buffer = std::make_unique<ReadBuffer>(0, kEndianBig);
    // An empty vector is not attached, which leaves a buffer of size 0.
    if (!bytes.empty()) buffer->Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return buffer;
}
