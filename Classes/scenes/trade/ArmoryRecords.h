// What the armory, storage and personal shop screens receive: the seven slots with the nine
// bonus values (answers 1210 and 1220), the pieces in storage (1211) or on sale (1610, with their
// prices), and the sales record (1614). A reader that runs past the end of the answer reports
// failure and its screen keeps nothing from it.
#pragma once
#include <array>
#include <string>
#include <vector>

class ReadBuffer;

// One equipment slot of the armory.
struct ArmoryInf {
    bool equipped = false;
    std::string first; // read, not used
    std::string name;
    int current = 0;
    int limit = 0; // 0: the piece never wears out
    std::string description;
};

// One piece in storage or on sale.
struct ArmoryStorageInf {
    std::string pieceId;
    short first = 0; // read, not used
    std::string name;
    short current = 0;
    short limit = 0;
    std::string description;
    int pictureNumber = 0;
    int price = 0; // the asked price in a personal shop; 0 in storage
};

// One entry of the personal shop's sales record.
struct PerShopBuyInf {
    int kind = 0; // the title is text 185 + kind
    std::string text;
};

constexpr int kArmorySlots = 7;
constexpr int kArmoryBonuses = 9;

// Char present, the seven slots when present is non-zero, then the nine bonus values. The slot
// list is empty when the answer carries none. False (and nothing changed) when the answer ends early.
bool ReadArmory(ReadBuffer& in, std::vector<ArmoryInf>& slots, std::array<short, kArmoryBonuses>& bonus);
// Char capacity, char count and the pieces (each with an int price when `withPrice`). False (and
// nothing changed) when the answer ends inside a record.
bool ReadArmoryStorage(ReadBuffer& in, bool withPrice, int& capacity, std::vector<ArmoryStorageInf>& pieces);
// Char n and the entries. False (and nothing changed) when the answer ends inside an entry.
bool ReadBuyRecord(ReadBuffer& in, std::vector<PerShopBuyInf>& out);
