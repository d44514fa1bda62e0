// A pair of strings of the martial tournament's lists: a player (user id, shown name) or one of
// the player's tournament fights (record id, description); and the reading of such a list.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

struct WuLinTopData {
    std::string first;  // user id, or record id
    std::string second; // name, or description
};

// Reads the char count and then up to that many pairs, appending them to `out`. A pair cut
// short is dropped. Returns the number read.
int ReadWuLinPairs(ReadBuffer& in, std::vector<WuLinTopData>& out);
