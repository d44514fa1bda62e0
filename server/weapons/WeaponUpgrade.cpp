#include "server/weapons/WeaponUpgrade.h"

#include "server/commands/Reply.h"

namespace kav::server {
namespace {
constexpr int kNotAvailable = 1;
} // namespace

bool isWeaponId(int id) { return (id >= 1 && id <= 5) || (id >= 29 && id <= 33); }

void upgradeWeapon(CommandContext&, int, int, Reply& out) { out.fail(kNotAvailable); }

} // namespace kav::server
