// One row of the faction list (answer 1020).
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct FactionListInfo {
    int factionId = 0;
    std::string name;
    int level = 0;
    int memberCount = 0;
};

// Reads the rows of a list page after its total: char n, then up to n rows (int id, string name,
// char level, int members). Returns the rows read whole; a row cut short is dropped.
std::vector<FactionListInfo> ReadFactionListRows(ReadBuffer& in);
