// What the shops receive: the goods of the item shop (answer 1045) and of the equipment shops
// (answer 1218), and the player's two balances (answer 1017), with their readers. A reader that
// runs past the end of the answer reports failure and its screen keeps nothing from it.
#pragma once
#include <string>
#include <vector>

class ReadBuffer;

// One good of the item shop.
struct PropShopInf {
    int itemId = 0;   // key into the item table
    int price = 0;    // one piece
    int currency = 0; // 1: the first currency (texts 25, 37); otherwise the second (26, 38)
};

// One good of an equipment shop.
struct EquipShopInf {
    short leading = 0; // not in the answer
    short equipId = 0; // sent back with command 219
    short second = 0;  // read, not used
    std::string name;
    short price = 0;
    int currency = 0; // as for PropShopInf
    std::string description;
    int pictureNumber = 0; // "zhuangbei_0%d.png"
};

// The player's balances.
struct CurrencyInf {
    int first = 0;  // shown after text 13
    int second = 0; // shown after text 12
};

// Char count and the goods; false (and `out` untouched) when the answer ends inside a record.
bool ReadPropShopList(ReadBuffer& in, std::vector<PropShopInf>& out);
// Short count and the goods; false (and `out` untouched) when the answer ends inside a record.
bool ReadEquipShopList(ReadBuffer& in, std::vector<EquipShopInf>& out);
// Two ints; false (and `out` untouched) when the answer is shorter.
bool ReadCurrency(ReadBuffer& in, CurrencyInf& out);
