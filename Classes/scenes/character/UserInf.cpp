// Reading the role answer.
#include "scenes/character/UserInf.h"

#include "hexrig/protocol/ReadBuffer.h"

// Reads a role answer field by field, in wire order, into a fresh record, and works out
// whole-number percentages. Swapping two reads of different widths misplaces the fields that
// follow.
UserInf ReadRoleInfo(ReadBuffer& in) {
    UserInf u;
    u.name = in.GetString();
    u.level = in.GetInt();
    u.pairCurrent = in.GetInt();
    u.pairLimit = in.GetInt();
    for (int& a : u.attribute) a = in.GetInt();
    u.baseValue = in.GetInt();
    u.currentValue = in.GetInt();
    u.spareValue = in.GetInt();
    u.factionName = in.GetString();
    for (int k = 0; k < 5; ++k) {
        u.statusFlag[k] = in.GetChar() != 0;
        // The detail string follows only a nonzero flag.
        if (u.statusFlag[k]) u.statusDetail[k] = in.GetString();
    }
    u.statusFlag6 = in.GetChar() != 0;
    u.vip = in.GetChar() != 0;
    u.sex = in.GetChar();
    u.firstBalance = in.GetInt();
    u.secondBalance = in.GetInt();
    return u;
}

long long RolePercentage(int current, int base) {
    if (base == 0) return 100;
    // Widened before multiplying to avoid int overflow; 5 of 8 gives 62.
    return static_cast<long long>(current) * 100 / base;
}
