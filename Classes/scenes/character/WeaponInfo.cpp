// Reading the weapon list.
#include "scenes/character/WeaponInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

namespace {

// Turns the server's weapon list into WeaponInfo records, reading each one's fields in wire order,
// and lets a caller change the stone held in a record.
WeaponInfo ReadOne(ReadBuffer& in) {
    WeaponInfo info;
    info.weaponId = in.GetInt();
    info.name = in.GetString();
    info.level = in.GetChar();
    info.slot1Stone = in.GetChar();
    info.byte3 = in.GetChar();
    info.slot2Stone = in.GetChar();
    for (int& b : info.extra) b = in.GetChar();
    return info;
}

} // namespace

// A slot number other than 1 or 2 changes nothing.
void WeaponInfo::setStoneInSlot(int slot, int itemId) {
    if (slot == 1)
        slot1Stone = itemId;
    else if (slot == 2)
        slot2Stone = itemId;
}

int ReadWeaponList(ReadBuffer& in, std::vector<WeaponInfo>& out) {
    out.clear();
    const int count = in.GetInt();
    return static_cast<int>(ReadRecords(in, count, out, ReadOne));
}
