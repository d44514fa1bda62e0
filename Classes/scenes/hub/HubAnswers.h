// The hub's two answers as records: the notice text (answer 1019) and the broadcast lines with
// the award flag and the tournament winner (answer 1006), and the banner text made of the lines.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

// The text a notice or winner field carries when there is none.
inline constexpr const char* kHubNone = "0";

struct BroadcastAnswer {
    std::vector<std::string> lines; // as received ("0": an empty slot), only those fully read
    bool awardExists = false;
    std::string winnerId;
    std::string winnerName; // "0": no winner
};

// Reads answer 1019's body: the notice text ("0": no notice).
std::string ReadNoticeAnswer(ReadBuffer& in);
// Reads answer 1006's body; a count larger than the lines present reads only those present.
BroadcastAnswer ReadBroadcastAnswer(ReadBuffer& in);
// The banner text: every line that is not "0", each but the one in slot 0 after eight spaces.
std::string JoinBroadcastLines(const std::vector<std::string>& lines);
