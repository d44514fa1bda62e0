// The tests' own reader of fight scripts and the consistency rules every script must keep: steps
// never go back, every hurt fits the life its target has left, a revive follows a hurt to 0 and
// gives 1 back, and the loser dies in the last message with nothing after it.
#pragma once
#include "hexrig/protocol/ReadBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kav::server::testing {

struct DecodedSide {
    std::string id, name;
    int level = 0, head = 0, life = 0;
};

struct DecodedMessage {
    int step = 0, kind = 0;
    bool left = false;
    int sub = 0, value = 0;
};

struct DecodedFight {
    DecodedSide left, right;
    int isLost = 0, winAmount = 0, loseAmount = 0;
    std::vector<DecodedMessage> messages;
    bool levelUp = false;
    std::string levelUpText;
};

// Reads one script from the read position (boss fights would carry two more fields; none here).
// Fails the test when the bytes do not decode.
DecodedFight readFightScript(ReadBuffer& in);
// Checks the consistency rules; the message says which one broke and where.
::testing::AssertionResult fightIsConsistent(const DecodedFight& fight);

} // namespace kav::server::testing
