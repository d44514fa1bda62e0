// Reading the inbox.
#include "scenes/social/MessageInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

MessageInf ReadOne(ReadBuffer& in) {
    MessageInf m;
    // Each read moves the buffer on, so these four lines must keep the order of the fields in the
    // answer.
    m.senderId = in.GetString();
    m.headText = in.GetString();
    m.content = in.GetString();
    m.tailText = in.GetString();
    return m;
}

} // namespace

bool ReadInbox(ReadBuffer& in, std::vector<MessageInf>& out) {
    const int count = in.GetChar();
    if (in.HasFailed()) return false;
    // Letters gather in a local list, and only the move after the second check hands them over.
    std::vector<MessageInf> letters;
    ReadRecords(in, count, letters, ReadOne);
    if (in.HasFailed()) return false;
    out = std::move(letters);
    return true;
}
