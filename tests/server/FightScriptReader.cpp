// Decoding and checking fight scripts in the tests.
#include "FightScriptReader.h"

#include <set>

namespace kav::server::testing {
namespace {

// Each read moves the buffer on, so the order of these statements is the order of the fields in
// the script.
DecodedSide readSide(ReadBuffer& in) {
    DecodedSide s;
    s.id = in.GetString();
    s.name = in.GetString();
    s.level = in.GetChar();
    s.head = in.GetChar();
    s.life = in.GetShort();
    return s;
}

} // namespace

// Reads both sides, the result, the messages and the level-up part, then stops. Whatever follows
// stays in the buffer for the caller to read or to check for emptiness.
DecodedFight readFightScript(ReadBuffer& in) {
    DecodedFight f;
    f.left = readSide(in);
    f.right = readSide(in);
    f.isLost = in.GetChar();
    f.winAmount = in.GetChar();
    f.loseAmount = in.GetChar();
    // A length in bytes, not a count of messages: three messages give 33.
    int length = in.GetInt();
    EXPECT_GE(length, 0);
    EXPECT_EQ(length % 11, 0) << "messages are 11 bytes each";
    // Stops before a cut-off last message, and at the first failed read, so a wrong length cannot
    // fill the list with empty messages.
    for (int read = 0; read + 11 <= length && !in.HasFailed(); read += 11) {
        DecodedMessage m;
        m.step = in.GetInt();
        m.kind = in.GetChar();
        m.left = in.GetChar() != 0;
        m.sub = in.GetChar();
        m.value = in.GetInt();
        f.messages.push_back(m);
    }
    f.levelUp = in.GetChar() != 0;
    // The text is in the script only when the flag is set; reading it regardless would eat into
    // the fields that follow.
    if (f.levelUp) f.levelUpText = in.GetString();
    EXPECT_FALSE(in.HasFailed()) << "fight script does not decode";
    return f;
}

::testing::AssertionResult fightIsConsistent(const DecodedFight& f) {
    // Replays the messages against a running life for each side and returns at the first broken
    // rule. For hurts, revives and deaths, a message's side is the one it happens to, not the one
    // that caused it.
    static const std::set<int> kSkills = {6, 7, 8, 9, 10, 27, 28};
    if (f.messages.empty()) return ::testing::AssertionFailure() << "no messages";
    int life[2] = {f.left.life, f.right.life}; // [0] left, [1] right
    if (life[0] <= 0 || life[1] <= 0) return ::testing::AssertionFailure() << "full life not positive";
    int lastStep = f.messages.front().step;
    for (size_t i = 0; i < f.messages.size(); ++i) {
        const DecodedMessage& m = f.messages[i];
        int side = m.left ? 0 : 1;
        auto fail = [&] { return ::testing::AssertionFailure() << "message " << i << " (kind " << m.kind << "): "; };
        // Equal steps are allowed; only going back is an error.
        if (m.step < lastStep) return fail() << "step " << m.step << " after " << lastStep;
        lastStep = m.step;
        bool last = i + 1 == f.messages.size();
        switch (m.kind) {
        case 1:
            if (m.value != 1 && m.value != 2) return fail() << "plain attack value " << m.value;
            break;
        case 2:
            if (!kSkills.count(m.value)) return fail() << "skill " << m.value;
            break;
        case 3:
            if (m.value < 1 || m.value > 5) return fail() << "weapon " << m.value;
            if (m.sub != 0 && m.sub != 1) return fail() << "weapon sub " << m.sub;
            break;
        case 4:
        case 5:
            if (m.value <= 0) return fail() << "damage " << m.value;
            // With 49 life left a hurt of 49 passes and 50 fails, so the running life never drops
            // below 0.
            if (m.value > life[side]) return fail() << "damage " << m.value << " above life " << life[side];
            life[side] -= m.value;
            break;
        case 6:
        case 9: break;
        case 7:
            if (life[side] != 0) return fail() << "revive at life " << life[side];
            life[side] = 1;
            break;
        case 8:
            if (!last) return fail() << "death before the last message";
            if (life[side] != 0) return fail() << "death at life " << life[side];
            if (life[1 - side] <= 0) return fail() << "the winner has no life left";
            // isLost is told from the left side's view: it must be set exactly when the left
            // fighter is the one who dies.
            if ((f.isLost != 0) != m.left)
                return fail() << "isLost " << f.isLost << " but the dead side is " << (m.left ? "left" : "right");
            // The only way to succeed, so a script has to reach a death that passed the checks
            // above.
            return ::testing::AssertionSuccess();
        default: return fail() << "unknown kind";
        }
        // Hurts and deaths are exempt because their side is the one struck. A revive has already
        // set the life to 1 and passes.
        if (m.kind != 4 && m.kind != 5 && m.kind != 8 && life[side] == 0)
            return fail() << "a fighter at life 0 acts without reviving";
        // Looks one message ahead: a side brought to 0 must revive or die at once, before the
        // other side does anything. If no message follows, the loop ends and the missing death is
        // reported below.
        if (life[0] == 0 && i + 1 < f.messages.size()) {
            int next = f.messages[i + 1].kind;
            if (!f.messages[i + 1].left || (next != 7 && next != 8))
                return fail() << "life 0 not followed by revive or death";
        }
        if (life[1] == 0 && i + 1 < f.messages.size()) {
            int next = f.messages[i + 1].kind;
            if (f.messages[i + 1].left || (next != 7 && next != 8))
                return fail() << "life 0 not followed by revive or death";
        }
    }
    return ::testing::AssertionFailure() << "no death at the end";
}

} // namespace kav::server::testing
