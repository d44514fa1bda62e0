/*
 * Turns server answers for the armory, storage and personal shop screens into records. Each of the
 * three readers fills locals, checks the buffer for failure once after the last read, and only
 * then hands the result to the caller's variables. Nothing in the data marks one field from the
 * next, so the order of the reads is the format.
 */
#include "scenes/trade/ArmoryRecords.h"

#include "hexrig/protocol/ListReader.h"

bool ReadArmory(ReadBuffer& in, std::vector<ArmoryInf>& slots, std::array<short, kArmoryBonuses>& bonus) {
    std::vector<ArmoryInf> read;
    std::array<short, kArmoryBonuses> values{};
    if (in.GetChar() != 0) {
        for (int i = 0; i < kArmorySlots; ++i) {
            ArmoryInf slot;
            // An unequipped slot is a single 0 char, yet it still adds a blank entry, so positions
            // in the list stay slot indexes.
            slot.equipped = in.GetChar() != 0;
            if (slot.equipped) {
                slot.first = in.GetString();
                slot.name = in.GetString();
                slot.current = in.GetShort();
                slot.limit = in.GetShort();
                slot.description = in.GetString();
            }
            read.push_back(std::move(slot));
        }
    }
    // Read outside the condition because the bonus values follow even when the first char is 0.
    for (short& value : values) value = in.GetShort();
    if (in.HasFailed()) return false;
    slots = std::move(read);
    bonus = values;
    return true;
}

bool ReadArmoryStorage(ReadBuffer& in, bool withPrice, int& capacity, std::vector<ArmoryStorageInf>& pieces) {
    std::vector<ArmoryStorageInf> read;
    // Going through unsigned char keeps a capacity of 200 at 200; as a signed char it would turn
    // into -56.
    const int cap = static_cast<unsigned char>(in.GetChar());
    const int count = in.GetChar();
    ReadRecords(in, count, read, [withPrice](ReadBuffer& b) {
        ArmoryStorageInf piece;
        piece.pieceId = b.GetString();
        piece.first = b.GetShort();
        piece.name = b.GetString();
        piece.current = b.GetShort();
        piece.limit = b.GetShort();
        piece.description = b.GetString();
        piece.pictureNumber = b.GetChar();
        if (withPrice) piece.price = b.GetInt();
        return piece;
    });
    if (in.HasFailed()) return false;
    capacity = cap;
    pieces = std::move(read);
    return true;
}

bool ReadBuyRecord(ReadBuffer& in, std::vector<PerShopBuyInf>& out) {
    std::vector<PerShopBuyInf> read;
    const int n = in.GetChar();
    ReadRecords(in, n, read, [](ReadBuffer& b) {
        PerShopBuyInf entry;
        entry.kind = b.GetChar();
        entry.text = b.GetString();
        return entry;
    });
    if (in.HasFailed()) return false;
    out = std::move(read);
    return true;
}
