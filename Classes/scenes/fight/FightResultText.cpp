// The settlement's result text: a level-up, goods dropped in a boss fight, or the amount won or lost.
#include "data/GameData.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"

namespace {
constexpr int kWinText = 221;
constexpr int kLossText = 222;
constexpr int kFactionBossTextOffset = 2; // 223 and 224 for the faction boss
} // namespace

std::string GameData::getUpgradeStr() {
    if (getUpgrade()) return getUpgradeinfo();
    if (getSource() == kFightSourceBoss && getisGoodsDrop()) return getGoodsDropinfo();
    const int base = getSource() == kFightSourceBoss && getIsGang() ? kFactionBossTextOffset : 0;
    const FightingInfo info = getFightingInfo();
    // The texts carry a number placeholder; only the amount is filled in, never a server text.
    if (info.isLost == 0) return SafeFormat(LoadText(base + kWinText), {static_cast<long long>(info.winAmount)});
    return SafeFormat(LoadText(base + kLossText), {static_cast<long long>(info.loseAmount)});
}
