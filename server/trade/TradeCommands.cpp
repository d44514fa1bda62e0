/*
 * Registers the trade commands by handing one registry to each feature's function in turn.
 */
#include "server/trade/TradeCommands.h"

namespace kav::server {

void registerTradeCommands(CommandRegistry& registry) {
    registerShopCommands(registry);
    registerArmoryCommands(registry);
    registerPersonalShopCommands(registry);
    registerLotteryCommands(registry);
}

} // namespace kav::server
