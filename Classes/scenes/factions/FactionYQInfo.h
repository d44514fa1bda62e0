// One member of the faction (answer 1028).
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct FactionYQInfo {
    std::string memberId;
    std::string memberName;
    int level = 0;
    int memberValue = 0;
    bool memberFlag = false;
};

// Reads char n, then up to n members (string id, string name, char level, int value, char flag).
// Returns those read whole; one cut short is dropped.
std::vector<FactionYQInfo> ReadFactionYQRows(ReadBuffer& in);
