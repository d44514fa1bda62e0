// Reading the hub's answers.
#include "scenes/hub/HubAnswers.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

std::string ReadNoticeAnswer(ReadBuffer& in) { return in.GetString(); }

BroadcastAnswer ReadBroadcastAnswer(ReadBuffer& in) {
    BroadcastAnswer answer;
    int count = in.GetChar();
    ReadRecords(in, count, answer.lines, [](ReadBuffer& b) { return b.GetString(); });
    answer.awardExists = in.GetChar() != 0;
    answer.winnerId = in.GetString();
    answer.winnerName = in.GetString();
    // A cut-off answer names no winner rather than an empty one.
    if (in.HasFailed()) {
        answer.winnerId.clear();
        answer.winnerName = std::string(kHubNone); // not from a char pointer: GCC 12 misreads that copy (-Wrestrict)
    }
    return answer;
}

std::string JoinBroadcastLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == kHubNone) continue;
        if (i > 0) text += "        ";
        text += lines[i];
    }
    return text;
}
