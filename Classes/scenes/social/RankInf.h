// The rows of a ranking answer (1047): the total of the whole ranking, the count of rows in this
// answer, and the rows in the layout of their kind (players for kinds 1 and 2, factions for 3).
#pragma once
#include <vector>

#include "data/SocialRecords.h"

class ReadBuffer;

// Reads the body of answer 1047 after its status as rows of `kind`; every row carries the answer's
// total and count. A total of 0 brings no count and no rows. The caller checks the buffer's failed
// state before using them.
std::vector<RankInf> ReadRankRows(ReadBuffer& in, int kind);
