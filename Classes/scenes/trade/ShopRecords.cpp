/*
 * Turns the server's shop answers into records for the shop screens. Each reader decodes into a
 * local first and hands it over only when the buffer reports no failure, so a cut-off answer
 * leaves the caller's earlier goods or balances in place. The order of the Get calls is the wire
 * format, so reordering them shifts every later field.
 */
#include "scenes/trade/ShopRecords.h"

#include "hexrig/protocol/ListReader.h"

bool ReadPropShopList(ReadBuffer& in, std::vector<PropShopInf>& out) {
    std::vector<PropShopInf> list;
    const int count = in.GetChar();
    ReadRecords(in, count, list, [](ReadBuffer& b) {
        PropShopInf good;
        good.itemId = b.GetInt();
        good.price = b.GetInt();
        good.currency = b.GetChar();
        return good;
    });
    if (in.HasFailed()) return false;
    out = std::move(list);
    return true;
}

bool ReadEquipShopList(ReadBuffer& in, std::vector<EquipShopInf>& out) {
    std::vector<EquipShopInf> list;
    const int count = in.GetShort();
    // Unlike the item shop's ints, the id and price are shorts here; `leading` is not read and
    // stays 0.
    ReadRecords(in, count, list, [](ReadBuffer& b) {
        EquipShopInf good;
        good.equipId = b.GetShort();
        good.second = b.GetShort();
        good.name = b.GetString();
        good.price = b.GetShort();
        good.currency = b.GetChar();
        good.description = b.GetString();
        good.pictureNumber = b.GetChar();
        return good;
    });
    if (in.HasFailed()) return false;
    out = std::move(list);
    return true;
}

bool ReadCurrency(ReadBuffer& in, CurrencyInf& out) {
    CurrencyInf balances;
    balances.first = in.GetInt();
    balances.second = in.GetInt();
    if (in.HasFailed()) return false;
    out = balances;
    return true;
}
