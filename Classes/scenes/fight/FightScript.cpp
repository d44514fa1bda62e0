// Decoding of fight scripts, and GameData's operations that store a decoded fight.
#include "scenes/fight/FightScript.h"

#include "data/GameData.h"
#include "scenes/fight/GuideFightScript.h"

#include <algorithm>
#include <cstdint>

namespace {

void ReadFighterHeader(ReadBuffer& buffer, std::string& id, std::string& name, int& level, int& head, int& life) {
    id = buffer.GetString();
    name = buffer.GetString();
    level = buffer.GetChar();
    head = buffer.GetChar();
    life = buffer.GetShort();
}

} // namespace

DecodedFight DecodeFightScript(ReadBuffer& buffer, bool bossFight) {
    DecodedFight fight;
    FightingInfo& info = fight.info;
    ReadFighterHeader(buffer, info.leftId, info.leftName, info.leftLevel, info.leftHead, info.leftLife);
    ReadFighterHeader(buffer, info.rightId, info.rightName, info.rightLevel, info.rightHead, info.rightLife);
    info.isLost = buffer.GetChar();
    info.winAmount = buffer.GetChar();
    info.loseAmount = buffer.GetChar();

    // The length comes from the server: the message block ends at start + length, but never past
    // the bytes there are, and only whole records inside it are read.
    const int32_t messagesLength = buffer.GetInt();
    const uint64_t start = buffer.GetPos();
    const uint64_t end =
        std::min<uint64_t>(start + static_cast<uint64_t>(std::max<int32_t>(messagesLength, 0)), buffer.GetSize());
    while (buffer.GetPos() + static_cast<uint64_t>(kFightMessageRecordSize) <= end) {
        VideoInfo message;
        message.step = buffer.GetInt();
        message.kind = buffer.GetChar();
        message.leftSide = buffer.GetChar() != 0;
        message.sub = buffer.GetChar();
        message.value = buffer.GetInt();
        fight.messages.push_back(message);
    }
    // Whatever is left of the block (a part record) is not a field: the flags follow the block.
    if (buffer.GetPos() < end) buffer.SetPos(static_cast<uint32_t>(end));

    fight.upgrade = buffer.GetChar() != 0;
    if (fight.upgrade) fight.upgradeInfo = buffer.GetString();
    if (bossFight) {
        fight.goodsDropRead = true;
        fight.goodsDrop = buffer.GetChar() != 0;
        if (fight.goodsDrop) fight.goodsDropInfo = buffer.GetString();
    }
    return fight;
}

void GameData::setFightInfo(ReadBuffer* buffer) {
    m_videoInfo.clear();
    if (!buffer) return;
    DecodedFight fight = DecodeFightScript(*buffer, getSource() == kFightSourceBoss);
    m_fightingInfo = std::move(fight.info);
    m_videoInfo = std::move(fight.messages);
    setUpgrade(fight.upgrade);
    if (fight.upgrade) setUpgradeinfo(std::move(fight.upgradeInfo));
    // Other sources carry no goods-drop fields: the last boss fight's values stay.
    if (fight.goodsDropRead) {
        setisGoodsDrop(fight.goodsDrop);
        if (fight.goodsDrop) setGoodsDropinfo(std::move(fight.goodsDropInfo));
    }
}

void GameData::getGuideFightData() {
    const std::span<const unsigned char> bytes = GuideFightScriptBytes();
    m_guideBuffer = std::make_unique<ReadBuffer>(0, kEndianBig);
    m_guideBuffer->Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    setFightInfo(m_guideBuffer.get());
    m_guideBuffer.reset();
}
