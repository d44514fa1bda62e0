// End to end on the driven program: a player who has played before buys in the shops, finds the
// piece in the armory's storage and draws the lottery (embedded servers); then two players on one
// `kav server`: one puts a piece up for sale, the other buys it from the seller's role sheet, and
// both balances change once.
#include <gtest/gtest.h>

#include <string>

#include "EntryPath.h"
#include "StandInServers.h"

namespace e2e {
namespace {

// The hub's buttons and list entries.
constexpr int kShopsBuilding = 6, kItemShopEntry = 11, kArmourShopEntry = 12;
constexpr int kEquipmentBuilding = 7, kArmoryEntry = 20;
constexpr int kArenaBuilding = 10, kChallengeEntry = 40;
constexpr int kLotteryStall = 14;
// The challenge list's pop-up: look at the player's role sheet.
constexpr int kViewRoleChoice = 52;
// The first good of the armour shop: leather gloves for 300 gold (picture 1).
constexpr int kGlovesPrice = 300;
constexpr const char* kGlovesPicture = "zhuangbei_01.png";
constexpr int kStartingGold = 1000;
constexpr int kSalePrice = 250;

// The running screen (the scene's first child) as JSON; null when there is none.
json screenOf(KavDrive& kav) {
    json tree = kav.tree();
    if (!tree.is_object() || !tree.contains("tree") || !tree["tree"].is_object()) return nullptr;
    const json& children = tree["tree"]["children"];
    return children.is_array() && !children.empty() ? children[0] : json();
}

// Whether the running screen holds a node for which `match` holds.
bool shows(KavDrive& kav, const std::function<bool(const json&)>& match) {
    const json screen = screenOf(kav);
    return findNode(screen, match) != nullptr;
}

// The number after "Gold:" on the shop screen, or -1.
int goldShown(KavDrive& kav) {
    const json screen = screenOf(kav);
    const json* label = findNode(screen, [](const json& n) {
        const std::string text = n.value("text", std::string());
        return text.rfind("Gold:", 0) == 0 && text.size() > 5;
    });
    return label ? std::stoi((*label)["text"].get<std::string>().substr(5)) : -1;
}

void tapFrame(KavDrive& kav, const std::string& frame) {
    kav.expectOk({{"cmd", "tap"}, {"frame", frame}});
    kav.settle();
}

// The status of the last answer to `command` since the last take, or -1 when none came.
int answerStatus(KavDrive& kav, int command) {
    int status = -1;
    for (const json& e : kav.takeNet())
        if (e.value("type", std::string()) == "completion" && e.value("command", 0) == command + 1000)
            status = e.value("status", -1);
    return status;
}

// Hub → the shops' list → shop `entry`, with the balances shown.
void openShop(KavDrive& kav, int entry) {
    kav.expectOk({{"cmd", "tap"}, {"tag", kShopsBuilding}});
    kav.expectOk({{"cmd", "tap"}, {"tag", entry}});
    kav.settle();
    ASSERT_EQ(kav.screen(), "ShopLayer");
    ASSERT_GE(goldShown(kav), 0);
}

void backToHub(KavDrive& kav) {
    tapFrame(kav, "fanhui.png");
    ASSERT_EQ(kav.screen(), "MainLayer");
}

// On the armour shop: buys its first good and closes the thanks.
void buyGloves(KavDrive& kav) {
    kav.takeNet();
    kav.expectOk({{"cmd", "tap"}, {"frame", "goumai.png"}});
    tapFrame(kav, "btn_msgsuccess.png");
    EXPECT_EQ(answerStatus(kav, 219), 0);
    tapFrame(kav, "btn_msgsuccess.png");
}

// Hub → equipment list → armory → storage.
void openStorage(KavDrive& kav) {
    kav.expectOk({{"cmd", "tap"}, {"tag", kEquipmentBuilding}});
    kav.expectOk({{"cmd", "tap"}, {"tag", kArmoryEntry}});
    kav.settle();
    ASSERT_EQ(kav.screen(), "ArmoryLayer");
    tapFrame(kav, "armory_cangku.png");
    ASSERT_EQ(kav.screen(), "ArmoryStorageLayer");
}

TEST(TradeEmbedded, APlayerBuysFindsThePieceInStorageWearsItAndDrawsTheLottery) {
    TempFolder data("kav-e2e-trade");
    std::unique_ptr<KavDrive> kav;
    Newcomer who;
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(kav, data.path(), who));

    ASSERT_NO_FATAL_FAILURE(openShop(*kav, kArmourShopEntry));
    const int before = goldShown(*kav);
    EXPECT_EQ(before, kStartingGold);
    buyGloves(*kav);
    EXPECT_EQ(goldShown(*kav), before - kGlovesPrice);
    kav->shot("trade-1-armour-shop");
    ASSERT_NO_FATAL_FAILURE(backToHub(*kav));

    ASSERT_NO_FATAL_FAILURE(openShop(*kav, kItemShopEntry));
    EXPECT_EQ(goldShown(*kav), before - kGlovesPrice) << "the same purse in every shop";
    kav->shot("trade-2-item-shop");
    ASSERT_NO_FATAL_FAILURE(backToHub(*kav));

    ASSERT_NO_FATAL_FAILURE(openStorage(*kav));
    ASSERT_TRUE(shows(*kav, withFrame(kGlovesPicture))) << "the gloves lie in storage";
    kav->takeNet();
    tapFrame(*kav, kGlovesPicture);
    kav->shot("trade-3-storage-functions");
    tapFrame(*kav, "arm_chuandai.png");
    EXPECT_EQ(answerStatus(*kav, 212), 0);
    EXPECT_FALSE(shows(*kav, withFrame(kGlovesPicture))) << "worn, no longer in storage";
    tapFrame(*kav, "fanhui.png");
    ASSERT_EQ(kav->screen(), "ArmoryLayer");
    EXPECT_TRUE(shows(*kav, withFrame(kGlovesPicture))) << "worn in the armory";
    EXPECT_TRUE(shows(*kav, withText("+2"))) << "the gloves' power";
    kav->shot("trade-4-armory");
    ASSERT_NO_FATAL_FAILURE(backToHub(*kav));

    kav->expectOk({{"cmd", "tap"}, {"tag", kLotteryStall}});
    kav->settle();
    ASSERT_EQ(kav->screen(), "LotteryLayer");
    kav->takeNet();
    tapFrame(*kav, "lottery_start01.png");
    EXPECT_EQ(answerStatus(*kav, 206), 0);
    kav->advance(12);
    EXPECT_TRUE(shows(*kav, [](const json& n) { return n.value("text", std::string()).rfind("You won ", 0) == 0; }))
        << "the prize text after the wheel stopped";
    kav->shot("trade-5-lottery");
    tapFrame(*kav, "btn_msgsuccess.png");
    EXPECT_EQ(kav->quit(), 0);
}

TEST(TradeBetweenPlayers, OnePutsAPieceUpForSaleTheOtherBuysItFromHisRoleSheet) {
    TempFolder serverData("kav-e2e-server"), sellerData("kav-e2e-seller"), buyerData("kav-e2e-buyer");
    StandInServers servers(serverData.path());
    ASSERT_EQ(servers.accountUrl().rfind("http://", 0), 0u) << servers.accountUrl();

    std::unique_ptr<KavDrive> seller, buyer;
    Newcomer sellerWho, buyerWho;
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(seller, sellerData.path(), sellerWho, servers.accountUrl()));
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(buyer, buyerData.path(), buyerWho, servers.accountUrl()));

    // The seller buys gloves and puts them up for sale from storage.
    ASSERT_NO_FATAL_FAILURE(openShop(*seller, kArmourShopEntry));
    buyGloves(*seller);
    EXPECT_EQ(goldShown(*seller), kStartingGold - kGlovesPrice);
    ASSERT_NO_FATAL_FAILURE(backToHub(*seller));
    ASSERT_NO_FATAL_FAILURE(openStorage(*seller));
    tapFrame(*seller, kGlovesPicture);
    tapFrame(*seller, "arm_shangjia.png");
    tapFrame(*seller, "nickname.png"); // the price box: the proposal clears
    seller->expectOk({{"cmd", "type"}, {"text", std::to_string(kSalePrice)}});
    seller->takeNet();
    seller->shot("trade-6-seller-price");
    tapFrame(*seller, "btn_msgsuccess.png");
    EXPECT_EQ(answerStatus(*seller, 611), 0);
    tapFrame(*seller, "btn_msgsuccess.png");
    EXPECT_FALSE(shows(*seller, withFrame(kGlovesPicture))) << "on sale, out of storage";

    // The buyer finds the seller in the challenge list, opens his role sheet and his shop.
    ASSERT_NO_FATAL_FAILURE(openShop(*buyer, kItemShopEntry));
    EXPECT_EQ(goldShown(*buyer), kStartingGold);
    ASSERT_NO_FATAL_FAILURE(backToHub(*buyer));
    buyer->expectOk({{"cmd", "tap"}, {"tag", kArenaBuilding}});
    buyer->expectOk({{"cmd", "tap"}, {"tag", kChallengeEntry}});
    buyer->settle();
    ASSERT_EQ(buyer->screen(), "ChallengeLayer");
    // The list is a random pick among the players near one's level, and only its rows on screen
    // exist: scroll down it, and refresh it, until the seller is in view.
    for (int i = 0; i < 10 && !shows(*buyer, withText(sellerWho.nickName)); ++i) {
        for (int d = 0; d < 4 && !shows(*buyer, withText(sellerWho.nickName)); ++d) {
            buyer->expectOk({{"cmd", "drag"}, {"x1", 240}, {"y1", 200}, {"x2", 240}, {"y2", 450}, {"steps", 10}});
            buyer->advance(1.0);
        }
        if (shows(*buyer, withText(sellerWho.nickName))) break;
        buyer->expectOk({{"cmd", "tap"}, {"frame", "refresh.png"}});
        buyer->settle();
    }
    ASSERT_TRUE(shows(*buyer, withText(sellerWho.nickName))) << "the seller is among the opponents";
    buyer->expectOk({{"cmd", "tap"}, {"text", sellerWho.nickName}});
    buyer->expectOk({{"cmd", "tap"}, {"tag", kViewRoleChoice}});
    buyer->settle();
    ASSERT_TRUE(shows(*buyer, withClass("RoleLayer")));
    tapFrame(*buyer, "title_pershop.png");
    ASSERT_TRUE(shows(*buyer, withClass("PersonalShopLayer")));
    ASSERT_TRUE(shows(*buyer, withFrame(kGlovesPicture))) << "the gloves are on offer";
    ASSERT_TRUE(shows(*buyer, withText("Price:250 gold")));
    buyer->shot("trade-7-visited-shop");
    tapFrame(*buyer, kGlovesPicture);
    tapFrame(*buyer, "pershop_buy.png");
    buyer->takeNet();
    tapFrame(*buyer, "btn_msgsuccess.png");
    EXPECT_EQ(answerStatus(*buyer, 613), 0);
    buyer->shot("trade-8-bought");
    tapFrame(*buyer, "btn_msgsuccess.png");
    EXPECT_FALSE(shows(*buyer, withFrame(kGlovesPicture))) << "sold: the stall is empty";

    // Both purses changed once.
    tapFrame(*buyer, "fanhui.png"); // the shop
    tapFrame(*buyer, "fanhui.png"); // the role sheet
    ASSERT_NO_FATAL_FAILURE(backToHub(*buyer));
    ASSERT_NO_FATAL_FAILURE(openShop(*buyer, kItemShopEntry));
    EXPECT_EQ(goldShown(*buyer), kStartingGold - kSalePrice);
    tapFrame(*seller, "fanhui.png");
    ASSERT_EQ(seller->screen(), "ArmoryLayer");
    ASSERT_NO_FATAL_FAILURE(backToHub(*seller));
    ASSERT_NO_FATAL_FAILURE(openShop(*seller, kItemShopEntry));
    EXPECT_EQ(goldShown(*seller), kStartingGold - kGlovesPrice + kSalePrice);
    EXPECT_EQ(seller->quit(), 0);
    EXPECT_EQ(buyer->quit(), 0);
}

} // namespace
} // namespace e2e
