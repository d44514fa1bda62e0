// The fight script as the client decodes it from a fight answer:
//   string left id; string left name; char left level; char left head; short left life;
//   string right id; string right name; char right level; char right head; short right life;
//   char isLost; char winAmount; char loseAmount;
//   int messagesLength (11 bytes per message); per message: int step, char kind, char side
//   (1 left, 0 right), char sub, int value;
//   char level-up flag; if set: string level-up text;
//   boss fights only: char goods-drop flag; if set: string goods-drop text.
#pragma once
#include "server/fight/FightModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::server {

struct FightScriptSide {
    std::string id;
    std::string name;
    int level = 1;
    int head = 0;
    int life = 1;
};

struct FightScript {
    FightScriptSide left; // always the player's side
    FightScriptSide right;
    bool isLost = false;
    int winAmount = 0;
    int loseAmount = 0;
    std::vector<FightMessage> messages;
    std::optional<std::string> levelUpText;
    bool bossFight = false; // only boss fights carry the goods-drop fields
    std::optional<std::string> goodsDropText;
};

// The script's bytes, big-endian; empty if it would not fit into one packet.
std::vector<uint8_t> encodeFightScript(const FightScript& script);

} // namespace kav::server
