// Game server commands 205 (the lottery wheel) and 206 (a draw).
// Rules: the wheel is the twelve gifts of TradeCatalog with their documented chances; the one
// draw kind costs kLotteryDrawPrice coins. The server draws the gift from its seeded generator
// (a fixed sequence under a configured seed), charges the draw and pays the gift in one
// transaction; each request is one draw, paid once.
#include "server/trade/TradeCommands.h"

#include "server/ServerContext.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/trade/TradeSupport.h"

#include <random>

namespace kav::server {
namespace {

// ---- 205 the wheel ----
// Request: string qelId; string token.
// Answer 1205, status 0: char draw kind; char count (12); count times: short gift id; char kind
//   (0 coins, 1 an item); short item id (0 for coins); int amount.
void giftList(CommandContext&, Request&, Reply& out) {
    const std::vector<LotteryGift>& gifts = lotteryGifts();
    out.writeChar(kLotteryDrawKind);
    out.writeChar(int(gifts.size()));
    for (const LotteryGift& g : gifts) {
        out.writeShort(g.giftId);
        out.writeChar(g.itemId == 0 ? 0 : 1);
        out.writeShort(g.itemId);
        out.writeInt(g.amount);
    }
}

// ---- 206 draw ----
// Request: string qelId; string token; char draw kind (as 205 gave it).
// Answer 1206, status 0: short the gift id drawn; string the prize text. The draw is paid and
//   the gift is in the pack (or the coins in the wallet).
// Status 1: no character here. 2: not enough coins for a draw. 3: no such draw kind.
constexpr int kDrawNoCharacter = 1;
constexpr int kDrawNoCoins = 2;
constexpr int kDrawNoSuchKind = 3;

void draw(CommandContext& ctx, Request& in, Reply& out) {
    const int kind = in.readChar();
    if (in.failed()) return;
    if (kind != kLotteryDrawKind) return out.fail(kDrawNoSuchKind);
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> me = callerCharacter(ctx);
    if (!me) return out.fail(kDrawNoCharacter);
    if (!spend(db, me->id, currencyOf(kLotteryDrawCurrency), kLotteryDrawPrice)) return out.fail(kDrawNoCoins);
    std::mt19937_64 rng(ctx.server.nextFightSeed());
    const LotteryGift& gift = lotteryGiftFor(rng());
    std::string text;
    if (gift.itemId == 0) {
        earn(db, me->id, Currency::Coins, gift.amount);
        text = "You won " + std::to_string(gift.amount) + " gold!";
    } else {
        addItems(db, me->id, gift.itemId, gift.amount);
        text = "You won " + std::to_string(gift.amount) + " x " + gift.what + "!";
    }
    out.writeShort(gift.giftId);
    out.writeString(text);
    tx.commit();
}

} // namespace

void registerLotteryCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 205, SessionFields::kSession, "lottery wheel", giftList});
    registry.add({Endpoint::Game, 206, SessionFields::kSession, "lottery draw", draw});
}

} // namespace kav::server
