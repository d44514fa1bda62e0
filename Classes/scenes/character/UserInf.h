// The shared user record (the role sheet fills nearly all of it, the mentor screen a few members)
// and the reading of the role answer 1010 into it.
#pragma once
#include <string>

class ReadBuffer;

struct UserInf {
    std::string userId; // not filled by the role screen
    std::string name;
    int headNumber = 0; // not filled by the role screen
    int level = 0;
    int pairCurrent = 0; // shown "%d/%d" beside text 22
    int pairLimit = 0;
    int attribute[6] = {}; // attributes 1 .. 6, beside texts 14 .. 19
    int baseValue = 0;     // shown with text 23 beside text 21
    int currentValue = 0;  // shown as a percentage of the base value beside text 20
    int spareValue = 0;    // not shown
    std::string factionName;
    bool statusFlag[5] = {};     // status flags 1 .. 5 ...
    std::string statusDetail[5]; // ... with their detail strings (stored, not shown)
    bool statusFlag6 = false;
    bool vip = false;
    int sex = 0;
    int firstBalance = 0;  // beside text 13
    int secondBalance = 0; // beside text 12
};

// Reads the fields of a status-0 role answer from the read position. A short answer leaves the
// remaining members at their zero values.
UserInf ReadRoleInfo(ReadBuffer& in);

// current × 100 / base in whole numbers (computed in 64 bits), or 100 when base is 0.
long long RolePercentage(int current, int base);
