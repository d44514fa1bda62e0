// The players of a nearby list answer (1081), in wire order.
#pragma once
#include <vector>

#include "data/SocialRecords.h"

class ReadBuffer;

// Reads byte n and n players after the status; stops at the end of the bytes (the caller checks
// the buffer's failed state before using them). The head is stored as the wire byte + 1.
std::vector<NearUserInfo> ReadNearUsers(ReadBuffer& in);
// The percentage shown for a player: current × 100 ÷ base, or 100 when base is 0.
int NearUserPercent(const NearUserInfo& u);
