/*
 * Keeps the trade data in constant tables and answers lookups, price sums and lottery draws from
 * them. Equipment is found by id or gathered by shop, and the model found then feeds the
 * description, melting and repair functions, which work on it and the durability passed in. Item
 * goods and wheel gifts are handed out as references to the tables themselves. Nothing here
 * changes after start-up, so the pointers and references stay valid while the program runs and
 * callers must not free them.
 */
#include "server/trade/TradeCatalog.h"

#include <algorithm>
#include <numeric>

namespace kav::server {
namespace {

// Bonus order: power, defence, luck, agility, speed, vitality, life, crit, dodge.
const EquipmentModel kModels[] = {
    {101,
     1,
     0,
     "Leather Gloves",
     "Soft gloves that keep a grip on any weapon.",
     300,
     kPayCoins,
     1,
     50,
     {2, 0, 0, 0, 0, 0, 0, 0, 0}},
    {102,
     1,
     0,
     "Iron Gauntlets",
     "Heavy gauntlets for heavy blows.",
     1200,
     kPayCoins,
     5,
     80,
     {6, 2, 0, 0, 0, 0, 0, 0, 0}},
    {103, 1, 2, "Straw Sandals", "Light and quick on the feet.", 200, kPayCoins, 1, 40, {0, 0, 0, 0, 2, 0, 0, 0, 0}},
    {104,
     1,
     2,
     "Running Boots",
     "Made for those who never stand still.",
     1000,
     kPayCoins,
     5,
     70,
     {0, 0, 0, 2, 5, 0, 0, 0, 0}},
    {105, 1, 3, "Cloth Belt", "Holds everything in place.", 250, kPayCoins, 1, 40, {0, 0, 0, 0, 0, 2, 0, 0, 0}},
    {106,
     1,
     3,
     "Studded Belt",
     "Sturdy leather with iron studs.",
     1100,
     kPayCoins,
     5,
     70,
     {0, 0, 0, 0, 0, 5, 20, 0, 0}},
    {107, 1, 4, "Padded Vest", "Thick cloth that softens a hit.", 400, kPayCoins, 1, 60, {0, 3, 0, 0, 0, 0, 10, 0, 0}},
    {108,
     1,
     4,
     "Chain Mail",
     "Rings of steel from neck to knee.",
     1500,
     kPayCoins,
     6,
     100,
     {0, 8, 0, 0, 0, 0, 30, 0, 0}},
    {109, 1, 5, "Straw Hat", "Keeps the sun out of your eyes.", 150, kPayCoins, 1, 30, {0, 0, 2, 0, 0, 0, 0, 0, 0}},
    {110, 1, 5, "Iron Helmet", "A hard head for hard fights.", 1300, kPayCoins, 6, 90, {0, 4, 0, 0, 0, 3, 0, 0, 0}},
    {201,
     2,
     1,
     "Copper Necklace",
     "A plain charm that never breaks.",
     500,
     kPayCoins,
     1,
     0,
     {0, 0, 3, 0, 0, 0, 0, 1, 0}},
    {202,
     2,
     1,
     "Jade Pendant",
     "Green jade that brings a little luck.",
     20,
     kPayGold,
     3,
     0,
     {0, 0, 3, 0, 0, 0, 0, 3, 0}},
    {203, 2, 1, "Pearl Necklace", "Pearls from the deep sea.", 50, kPayGold, 8, 0, {0, 0, 0, 0, 0, 0, 0, 5, 5}},
    {204,
     2,
     0,
     "Lucky Bracelet",
     "Worn on the wrist, it turns blows aside.",
     30,
     kPayGold,
     4,
     0,
     {0, 0, 6, 0, 0, 0, 0, 0, 2}},
    {205,
     2,
     5,
     "Silver Circlet",
     "A thin band of silver for a clear head.",
     40,
     kPayGold,
     5,
     0,
     {0, 0, 0, 4, 0, 0, 0, 2, 0}},
};

// Must keep the order of the bonus arrays in kModels, since equipmentDescription uses one index
// for both.
const char* const kBonusNames[kBonusCount] = {"Power",    "Defence", "Luck", "Agility", "Speed",
                                              "Vitality", "Life",    "Crit", "Dodge"};

// Gold is worth this many coins when a piece bought for gold is melted.
constexpr int64_t kCoinsPerGold = 10;

// Item shop: energy drinks are limited so that stamina cannot simply be bought without end.
const std::vector<ItemGood> kItemGoods = {
    {1, 50, kPayCoins, 0},   {2, 120, kPayCoins, 0}, {16, 80, kPayCoins, 0}, {3, 10, kPayGold, 5},
    {6, 400, kPayCoins, 0},  {7, 15, kPayGold, 0},   {8, 10, kPayGold, 0},   {9, 20, kPayGold, 0},
    {10, 150, kPayCoins, 0}, {11, 30, kPayGold, 0},  {12, 50, kPayGold, 0},
};

// The wheel's chances, in thousandths (they add up to 1000): small coin prizes most often, the
// big pouch and the 5000 coins rarely. A draw costs 100 coins; on average it gives back about 86
// coins and some items.
const std::vector<LotteryGift> kGifts = {
    {1, 0, 50, 300, "coins"},          {2, 1, 1, 200, "Bread"},          {3, 0, 100, 150, "coins"},
    {4, 2, 1, 100, "Rice Ball"},       {5, 0, 200, 80, "coins"},         {6, 16, 2, 50, "Herbal Tea"},
    {7, 3, 1, 40, "Energy Drink"},     {8, 0, 500, 30, "coins"},         {9, 6, 1, 20, "Experience Scroll"},
    {10, 7, 1, 15, "Double EXP Card"}, {11, 5, 1, 10, "Big Gold Pouch"}, {12, 0, 5000, 5, "coins"},
};

} // namespace

// Scans the table from the top, so if two rows shared an id the first would win.
const EquipmentModel* findEquipmentModel(int id) {
    for (const EquipmentModel& m : kModels)
        if (m.id == id) return &m;
    return nullptr;
}

// The pointers lead into kModels, not to copies, and come in table order; moving a row there moves
// it in the shop. A shop number no row carries gives an empty list.
std::vector<const EquipmentModel*> equipmentShopGoods(int shop) {
    std::vector<const EquipmentModel*> goods;
    for (const EquipmentModel& m : kModels)
        if (m.shop == shop) goods.push_back(&m);
    return goods;
}

// Bonuses of zero are left out. Model 102 gives "Heavy gauntlets for heavy blows. Level 5. Power
// +6. Defence +2."
std::string equipmentDescription(const EquipmentModel& model) {
    std::string text = model.about;
    text += " Level " + std::to_string(model.level) + ".";
    for (int i = 0; i < kBonusCount; ++i) {
        if (model.bonus[size_t(i)] == 0) continue;
        text += std::string(" ") + kBonusNames[i] + " +" + std::to_string(model.bonus[size_t(i)]) + ".";
    }
    return text;
}

// Model 102 costs 1200 coins, so its full yield is 300; with 20 of 80 durability left it is 300 *
// 20 / 80 = 75. Model 202 costs 20 gold, worth 200 coins, and yields 50.
int64_t meltYield(const EquipmentModel& model, int durability) {
    const int64_t worth = model.currency == kPayGold ? int64_t(model.price) * kCoinsPerGold : model.price;
    int64_t yield = worth / 4;
    // Jewels have a limit of 0 and skip this step, which would otherwise divide by zero. The clamp
    // keeps a stored value outside the limit from raising the yield or turning it negative.
    // Multiplying before dividing keeps the fraction that integer division would drop.
    if (model.durability > 0) yield = yield * std::clamp(durability, 0, model.durability) / model.durability;
    // A fully worn piece comes to 0 above and still pays one coin.
    return std::max<int64_t>(1, yield);
}

// A piece at or above its limit costs 0. Model 102 at 50 of 80 costs 2 * 30 = 60.
int64_t repairCost(const EquipmentModel& model, int durability) {
    return 2 * int64_t(std::max(0, model.durability - durability));
}

const std::vector<ItemGood>& itemShopGoods() { return kItemGoods; }

const ItemGood* findItemGood(int itemId) {
    for (const ItemGood& g : kItemGoods)
        if (g.itemId == itemId) return &g;
    return nullptr;
}

const std::vector<LotteryGift>& lotteryGifts() { return kGifts; }

// Walks the wheel, taking off each weight until the pick falls inside one. A roll of 1620 gives
// pick 620; less 300 and 200 it is 120, which is under 150, so gift 3 is drawn.
const LotteryGift& lotteryGiftFor(uint64_t roll) {
    // Summed once, on the first draw, so changed weights need no second constant to match.
    static const int total =
        std::accumulate(kGifts.begin(), kGifts.end(), 0, [](int sum, const LotteryGift& g) { return sum + g.weight; });
    // The remainder is taken in unsigned 64-bit arithmetic before narrowing, so even the largest
    // roll gives a pick from 0 to total - 1.
    int pick = int(roll % uint64_t(total));
    for (const LotteryGift& g : kGifts) {
        if (pick < g.weight) return g;
        pick -= g.weight;
    }
    // The pick is below the sum of the weights, so the loop has returned by now.
    return kGifts.back();
}

} // namespace kav::server
