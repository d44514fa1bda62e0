// Reading the applications.
#include "scenes/factions/FactionApplyInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

// Takes the row count from one char and lets ReadRecords fill the list; the fields are read in
// buffer order, so swapping two assignments would misread the applications.
std::vector<FactionApplyInfo> ReadFactionApplyRows(ReadBuffer& in) {
    std::vector<FactionApplyInfo> rows;
    const int count = in.GetChar();
    ReadRecords(in, count, rows, [](ReadBuffer& b) {
        FactionApplyInfo row;
        row.applicantId = b.GetString();
        row.applicantName = b.GetString();
        row.level = b.GetInt();
        row.note = b.GetString();
        return row;
    });
    return rows;
}
