// The goods of the trade features, fixed by the server: the equipment models with their slots,
// bonuses and prices, what each shop sells, and the gifts of the lottery wheel with their
// chances. Every amount a trade command charges or pays comes from here, never from a request.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kav::server {

// How a good is paid: the first currency (coins, the client's "gold") or the second (gold, the
// client's "gems"). The byte the answers carry.
inline constexpr int kPayCoins = 1;
inline constexpr int kPayGold = 2;

// The six slots a piece can be worn in, by the armory's data index; index 6 is the family badge,
// which every fighter wears and no piece replaces.
inline constexpr int kWornSlots = 6;
inline constexpr int kBadgeSlot = 6;
inline constexpr int kBonusCount = 9; // power, defence, luck, agility, speed, vitality, life, crit, dodge

struct EquipmentModel {
    int id = 0;
    int shop = 0; // 1 the armour shop, 2 the jewel shop
    int slot = 0; // 0 gloves, 1 necklace, 2 boots, 3 belt, 4 armour, 5 hat
    const char* name = "";
    const char* about = "";
    int price = 0; // one piece in the shop
    int currency = kPayCoins;
    int level = 1;      // the wearer's level at least
    int durability = 0; // a new piece's value limit
    std::array<int, kBonusCount> bonus{};
};

// Every model, by id (null for an unknown one).
const EquipmentModel* findEquipmentModel(int id);
// The models shop `shop` (1 or 2) sells, in the order it shows them.
std::vector<const EquipmentModel*> equipmentShopGoods(int shop);
// A piece's long description: what the model is, the level it needs and its bonuses.
std::string equipmentDescription(const EquipmentModel& model);
// What melting a piece with `durability` left yields, in coins: a quarter of its worth in coins
// (gold counts ten coins), less for a worn-down piece; at least 1.
int64_t meltYield(const EquipmentModel& model, int durability);
// What repairing a piece up to its limit costs, in coins: 2 per missing point.
int64_t repairCost(const EquipmentModel& model, int durability);

struct ItemGood {
    int itemId = 0;
    int price = 0;
    int currency = kPayCoins;
    int dailyLimit = 0; // pieces one character may buy a day; 0 without limit
};

// The item shop's goods, in the order it shows them.
const std::vector<ItemGood>& itemShopGoods();
// The good for `itemId`, or null when the item shop does not sell it.
const ItemGood* findItemGood(int itemId);

struct LotteryGift {
    int giftId = 0;
    int itemId = 0; // 0: coins
    int amount = 0;
    int weight = 0;        // chance = weight / total weight of the wheel
    const char* what = ""; // for the prize text
};

// The wheel: twelve gifts, gift i on place i.
const std::vector<LotteryGift>& lotteryGifts();
// The one draw kind the wheel offers, and what a draw of it costs.
inline constexpr int kLotteryDrawKind = 1;
inline constexpr int kLotteryDrawCurrency = kPayCoins;
inline constexpr int64_t kLotteryDrawPrice = 100;
// The gift a draw lands on for `roll` (any 64-bit number, e.g. from a seeded generator).
const LotteryGift& lotteryGiftFor(uint64_t roll);

} // namespace kav::server
