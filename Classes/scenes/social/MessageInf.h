// One letter of the inbox (answer 1061) and the reading of the inbox answer.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct MessageInf {
    int unused = 0;       // never filled or read
    std::string senderId; // "0": a letter that cannot be answered
    std::string headText;
    std::string content;
    std::string tailText;
};

// Reads byte n and up to n letters (senderId, headText, content, tailText) into `out`, replacing
// it; false (and `out` untouched) when a field ran past the end of the answer.
bool ReadInbox(ReadBuffer& in, std::vector<MessageInf>& out);
