// Any bytes as the answers of the trade screens: the shop lists and balances, the armory, storage
// and personal shop, the sales record and the lottery wheel are read the way the screens read
// them; a failed read keeps nothing, and the wheel never holds more than its places.
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "scenes/trade/ArmoryRecords.h"
#include "scenes/trade/GiftListInf.h"
#include "scenes/trade/ShopRecords.h"

#include <cstddef>
#include <cstdint>

namespace {
void Quiet(const char*, const char*, const char*, int) {}

// Each reader gets a package of its own over the same bytes, so the position where one reader
// stops, or a failed read, has no effect on the next.
template <class Read>
void Once(const uint8_t* data, size_t size, Read read) {
    RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
    read(*package.GetBuffer());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    Once(data, size, [&](ReadBuffer& in) {
        std::vector<PropShopInf> goods;
        if (!ReadPropShopList(in, goods) && !goods.empty()) __builtin_trap();
        // No record may come free of charge: if a count taken from the packet could yield more
        // goods than there are bytes, a few bytes could ask for a huge list.
        if (goods.size() > size) __builtin_trap();
    });
    Once(data, size, [&](ReadBuffer& in) {
        std::vector<EquipShopInf> goods;
        if (!ReadEquipShopList(in, goods) && !goods.empty()) __builtin_trap();
        // The texts are read out of the packet, so none can be longer than the whole input.
        for (const EquipShopInf& g : goods)
            if (g.name.size() > size || g.description.size() > size) __builtin_trap();
    });
    // There is no result to check here; the read only has to finish on whatever bytes it meets.
    Once(data, size, [&](ReadBuffer& in) {
        CurrencyInf balances;
        ReadCurrency(in, balances);
    });
    Once(data, size, [&](ReadBuffer& in) {
        std::vector<ArmoryInf> slots;
        std::array<short, kArmoryBonuses> bonus{};
        const bool read = ReadArmory(in, slots, bonus);
        // A successful read gives either no slots at all or exactly kArmorySlots of them; a partly
        // filled armory counts as a failure.
        if (read && !slots.empty() && slots.size() != static_cast<size_t>(kArmorySlots)) __builtin_trap();
        if (!read && !slots.empty()) __builtin_trap();
    });
    // The same bytes are read in both layouts, with and without a price. The capacity starts at
    // -1, a value no successful read may give (0 to 255 are allowed), so finding -1 after a
    // failure shows that it was left alone.
    for (bool withPrice : {false, true}) {
        Once(data, size, [&](ReadBuffer& in) {
            int capacity = -1;
            std::vector<ArmoryStorageInf> pieces;
            const bool read = ReadArmoryStorage(in, withPrice, capacity, pieces);
            if (!read && (capacity != -1 || !pieces.empty())) __builtin_trap();
            if (read && (capacity < 0 || capacity > 255)) __builtin_trap();
        });
    }
    Once(data, size, [&](ReadBuffer& in) {
        std::vector<PerShopBuyInf> record;
        if (!ReadBuyRecord(in, record) && !record.empty()) __builtin_trap();
    });
    Once(data, size, [&](ReadBuffer& in) {
        int kind = -1;
        std::vector<GiftListInf> gifts;
        const bool read = ReadGiftList(in, kind, gifts);
        // The limit holds for failed reads too, so it is checked before the result is looked at.
        if (gifts.size() > static_cast<size_t>(kWheelPlaces)) __builtin_trap();
        if (read) {
            // The prize number is the short that follows the gift list in the same buffer. It can
            // be any value, including one that matches no gift, and the place must still be a
            // valid index from 0 to kWheelPlaces - 1.
            const int place = PrizePlace(gifts, in.GetShort());
            if (place < 0 || place >= kWheelPlaces) __builtin_trap();
        }
    });
    return 0;
}
