/*
 * Decodes the journal from a server answer, consuming the buffer strictly in order: a char count,
 * then for each entry three strings and a char for its kind.
 */
#include "scenes/help/JournalInf.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

JournalInf ReadOne(ReadBuffer& in) {
    JournalInf entry;
    entry.entryId = in.GetString();
    entry.text = in.GetString();
    entry.time = in.GetString();
    entry.kind = in.GetChar();
    return entry;
}

} // namespace

int ReadJournalList(ReadBuffer& in, std::vector<JournalInf>& out) {
    out.clear();
    const int count = in.GetChar();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
