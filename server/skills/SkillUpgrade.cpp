#include "server/skills/SkillUpgrade.h"

#include "server/commands/Reply.h"

namespace kav::server {
namespace {
constexpr int kFirstSkill = 6, kLastSkill = 28;
constexpr int kNotAvailable = 1;
} // namespace

bool isSkillId(int id) { return id >= kFirstSkill && id <= kLastSkill; }

void upgradeSkill(CommandContext&, int, int, Reply& out) { out.fail(kNotAvailable); }

} // namespace kav::server
