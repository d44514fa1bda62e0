// Game server commands of the trade features: the three shops and the balances, the armory and
// storage, the personal shops and the lottery.
#pragma once

namespace kav::server {

class CommandRegistry;

void registerTradeCommands(CommandRegistry& registry);

// Each feature's part, registered by registerTradeCommands.
void registerShopCommands(CommandRegistry& registry);
void registerArmoryCommands(CommandRegistry& registry);
void registerPersonalShopCommands(CommandRegistry& registry);
void registerLotteryCommands(CommandRegistry& registry);

} // namespace kav::server
