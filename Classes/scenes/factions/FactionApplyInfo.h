// One application to join the faction (answer 1023).
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct FactionApplyInfo {
    std::string applicantId;
    std::string applicantName;
    int level = 0;
    std::string note;
};

// Reads char n, then up to n applications (string id, string name, int level, string note).
// Returns those read whole; one cut short is dropped.
std::vector<FactionApplyInfo> ReadFactionApplyRows(ReadBuffer& in);
