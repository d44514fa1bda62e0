// The economy of the trade commands over loopback HTTP: prices from the server's lists, money
// taken once and never below zero, goods where they belong, capacities and their prices, wearing
// and its rules, repair and melt, sales between two players (also two buyers at once), and the
// lottery's paid draw.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/trade/EquipmentStore.h"
#include "server/trade/TradeCatalog.h"

#include <thread>

namespace kav::server::testing {
namespace {

// One piece as read from the wire. The price stays 0 when it comes from storage, whose answer has
// none.
struct StoredPiece {
    std::string id;
    int model = 0;
    std::string name;
    int current = 0, limit = 0;
    int picture = 0;
    int price = 0;
};

// The tests act through HTTP like a client, and reach into the database to set up money, levels
// and wear or to look at the result. Each helper opens its own connection and closes it on return,
// so no transaction is left open while the server works.
class TradeEconomy : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    std::unique_ptr<Database> open() { return Database::open(databasePath(dataDir.string())); }
    // A missing character fails the test but does not end it; the caller goes on with id 0.
    int64_t characterId(Database& db, const Login& who) {
        std::optional<CharacterRecord> c = findCharacterByUserId(db, who.qelId, config.serverId);
        EXPECT_TRUE(c.has_value());
        return c ? c->id : 0;
    }
    CharacterRecord character(const Login& who) {
        auto db = open();
        Transaction tx(*db);
        return findCharacterByUserId(*db, who.qelId, config.serverId).value_or(CharacterRecord{});
    }
    // Sets both amounts outright instead of adding to them. Mind the names: the coins column is
    // what the refusal texts call gold, and the gold column is what they call gems.
    void setMoney(const Login& who, int64_t coins, int64_t gold) {
        auto db = open();
        Transaction tx(*db);
        db->query("UPDATE characters SET coins = ?2, gold = ?3 WHERE id = ?1")
            .bind(1, characterId(*db, who))
            .bind(2, coins)
            .bind(3, gold)
            .run();
        // Helpers that write have to commit; those that only read let the transaction end without
        // it.
        tx.commit();
    }
    void setLevel(const Login& who, int level) {
        auto db = open();
        Transaction tx(*db);
        db->query("UPDATE characters SET level = ?2 WHERE id = ?1").bind(1, characterId(*db, who)).bind(2, level).run();
        tx.commit();
    }
    void setDurability(const std::string& pieceId, int durability) {
        auto db = open();
        Transaction tx(*db);
        db->query("UPDATE equipment_pieces SET durability = ?2 WHERE id = ?1")
            .bind(1, std::stoll(pieceId))
            .bind(2, durability)
            .run();
        tx.commit();
    }
    int64_t items(const Login& who, int itemId) {
        auto db = open();
        Transaction tx(*db);
        return itemCount(*db, characterId(*db, who), itemId);
    }

    // For answers whose status says everything. Commands that explain a refusal in words, such as
    // 212 to 216 and 219, go through refusal() instead.
    int status(const Login& who, int command, std::vector<Field> fields = {}) {
        auto answer = send(Target::Game, command, sessionFields(who, std::move(fields)));
        EXPECT_EQ(answer->GetCommand(), command + 1000);
        return answer->GetStatus();
    }
    // A refusal's text (status 1 and a string), or "" for status 0.
    std::string refusal(const Login& who, int command, std::vector<Field> fields = {}) {
        auto answer = send(Target::Game, command, sessionFields(who, std::move(fields)));
        EXPECT_EQ(answer->GetCommand(), command + 1000);
        if (answer->GetStatus() == 0) return "";
        // Any status other than 0 and 1 fails here, so refusal() does not suit commands with
        // numbered refusals, such as 611.
        EXPECT_EQ(answer->GetStatus(), 1);
        return answer->GetBuffer()->GetString();
    }
    std::pair<int, int> balances(const Login& who) {
        auto answer = send(Target::Game, 17, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        // Coins come first, then gold, in the same order as setMoney takes them.
        int coins = answer->GetBuffer()->GetInt();
        int gold = answer->GetBuffer()->GetInt();
        return {coins, gold};
    }
    // Reads storage (211) or a shop (610, with prices).
    std::vector<StoredPiece> readPieces(ReadBuffer& in, bool withPrice, int* capacity) {
        *capacity = in.GetChar();
        int n = in.GetChar();
        std::vector<StoredPiece> out;
        for (int i = 0; i < n; ++i) {
            StoredPiece p;
            p.id = in.GetString();
            p.model = in.GetShort();
            p.name = in.GetString();
            p.current = in.GetShort();
            p.limit = in.GetShort();
            // The description is not kept, but it has to be read to reach the picture behind it.
            in.GetString();
            p.picture = in.GetChar();
            if (withPrice) p.price = in.GetInt();
            out.push_back(p);
        }
        // Together these two checks catch a layout that differs from the one read here, be it a
        // field too few or a field too many.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return out;
    }
    std::vector<StoredPiece> storage(const Login& who, int* capacity = nullptr) {
        int cap = 0;
        auto answer = send(Target::Game, 211, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        auto list = readPieces(*answer->GetBuffer(), false, &cap);
        if (capacity) *capacity = cap;
        return list;
    }
    // The request is sent by one player and names another's shop, so a visitor's view can be
    // tested as well as the owner's.
    std::vector<StoredPiece> shop(const Login& who, const Login& owner, int* capacity = nullptr) {
        int cap = 0;
        auto answer = send(Target::Game, 610, sessionFields(who, {str(owner.qelId)}));
        EXPECT_EQ(answer->GetStatus(), 0);
        auto list = readPieces(*answer->GetBuffer(), true, &cap);
        if (capacity) *capacity = cap;
        return list;
    }
    // Buys model `model` in an equipment shop and returns the new piece's id.
    std::string buyPiece(const Login& who, int model) {
        EXPECT_EQ(refusal(who, 219, {i16(model)}), "");
        // The purchase answer does not give the id, so it is taken from the last piece in storage.
        // This relies on storage listing the newest piece last, and on nothing else being added in
        // between.
        auto list = storage(who);
        return list.empty() ? "" : list.back().id;
    }
};

// ---- Shops -------------------------------------------------------------------------------------

TEST_F(TradeEconomy, TheShopsListTheServersGoodsAndRefuseAnUnknownShop) {
    Login me = player("Buyer");
    auto items = send(Target::Game, 45, sessionFields(me));
    ASSERT_EQ(items->GetStatus(), 0);
    ReadBuffer& in = *items->GetBuffer();
    const int n = in.GetChar();
    // This has to stop the test, because n is used below as an index into the catalog.
    ASSERT_EQ(n, int(itemShopGoods().size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(in.GetInt(), itemShopGoods()[size_t(i)].itemId);
        EXPECT_EQ(in.GetInt(), itemShopGoods()[size_t(i)].price);
        EXPECT_EQ(in.GetChar(), itemShopGoods()[size_t(i)].currency);
    }
    EXPECT_EQ(in.GetRemaining(), 0u);
    for (int kind : {1, 2}) {
        auto equip = send(Target::Game, 218, sessionFields(me, {chr(kind)}));
        ASSERT_EQ(equip->GetStatus(), 0);
        EXPECT_EQ(equip->GetBuffer()->GetShort(), int(equipmentShopGoods(kind).size()));
    }
    // Shops 1 and 2 exist; the values on both sides of them and a negative one get status 2.
    for (int kind : {0, 3, -1}) EXPECT_EQ(status(me, 218, {chr(kind)}), 2) << kind;
}

TEST_F(TradeEconomy, AnItemCostsItsListedPriceOnceAndGoesIntoThePack) {
    Login me = player("Buyer");
    setMoney(me, 120, 10);
    EXPECT_EQ(status(me, 40, {i32(1)}), 0); // bread, 50 coins
    // 120 - 50 = 70. That no longer pays for the rice ball at 120, so its refusal must leave both
    // the money and the pack as they are.
    EXPECT_EQ(balances(me), std::make_pair(70, 10));
    EXPECT_EQ(items(me, 1), 1);
    EXPECT_EQ(status(me, 40, {i32(2)}), 2); // rice ball, 120 coins: too dear now
    EXPECT_EQ(status(me, 40, {i32(3)}), 0); // energy drink, 10 gold
    // Too few coins is status 2, too little gold status 3, so the client can say which one is
    // missing.
    EXPECT_EQ(status(me, 40, {i32(3)}), 3); // no gold left
    EXPECT_EQ(balances(me), std::make_pair(70, 0));
    EXPECT_EQ(status(me, 40, {i32(41)}), 5); // not sold here
    EXPECT_EQ(status(me, 40, {i32(-7)}), 5);
    EXPECT_EQ(items(me, 2), 0);
    EXPECT_EQ(items(me, 3), 1);
}

TEST_F(TradeEconomy, LimitsOfThePackAndOfTheDay) {
    Login me = player("Hoarder");
    // Enough of both that no refusal below can come from a lack of money.
    setMoney(me, 1'000'000, 1000);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(status(me, 40, {i32(3)}), 0);
    // Five energy drinks are the limit for one day. Moving the server's clock on by 86400 seconds
    // opens the next day, and the sixth goes through.
    EXPECT_EQ(status(me, 40, {i32(3)}), 7);
    now += 86400;
    EXPECT_EQ(status(me, 40, {i32(3)}), 0);
    {
        auto db = open();
        Transaction tx(*db);
        // Put in directly, since buying 998 loaves over HTTP would take far too long. One more
        // reaches 999, and the next must be refused with status 4.
        addItems(*db, characterId(*db, me), 1, 998);
        tx.commit();
    }
    EXPECT_EQ(status(me, 40, {i32(1)}), 0);
    EXPECT_EQ(status(me, 40, {i32(1)}), 4);
    EXPECT_EQ(items(me, 1), 999);
}

TEST_F(TradeEconomy, EquipmentGoesToStorageWhileAPlaceIsFreeAndIsPaidInItsCurrency) {
    Login me = player("Knight");
    setMoney(me, 3000, 25);
    EXPECT_EQ(refusal(me, 219, {i16(202)}), ""); // jade pendant, 20 gold
    // Paid in gold: 25 - 20 = 5, and the coins stay untouched. The 5 left do not pay for a second
    // pendant.
    EXPECT_EQ(balances(me), std::make_pair(3000, 5));
    EXPECT_EQ(refusal(me, 219, {i16(202)}), "You do not have enough gems.");
    EXPECT_EQ(refusal(me, 219, {i16(999)}), "This piece is not on sale.");
    auto list = storage(me);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Jade Pendant");
    EXPECT_EQ(list[0].picture, 2); // necklace slot 1
    // Starts at 1 because the pendant already takes a place. With ten places that is nine hats for
    // 1350 of the 3000 coins, so the refusal that follows is about room and not about money.
    for (int i = 1; i < kStartStorageCapacity; ++i) EXPECT_EQ(refusal(me, 219, {i16(109)}), "") << i;
    EXPECT_EQ(refusal(me, 219, {i16(109)}), "Your storage is full. Make some room first.");
    // Counts nine hats and not ten, so the refused one cost nothing.
    EXPECT_EQ(balances(me).first, 3000 - 150 * (kStartStorageCapacity - 1));
}

// ---- Armory and storage ------------------------------------------------------------------------

TEST_F(TradeEconomy, WearingSwapsThePieceInTheSlotAndNeedsItsLevel) {
    Login me = player("Wearer");
    setMoney(me, 10'000, 0);
    // The hat is bought first, since the two initializers run in order; buyPiece needs that, as it
    // takes the last piece in storage.
    std::string hat = buyPiece(me, 109), helmet = buyPiece(me, 110);
    EXPECT_EQ(refusal(me, 212, {str(helmet)}), "You need level 6 to wear Iron Helmet.");
    EXPECT_EQ(refusal(me, 212, {str(hat)}), "");
    // A worn piece has left storage, so wearing it again cannot find it there. A request sent
    // twice therefore changes nothing.
    EXPECT_EQ(refusal(me, 212, {str(hat)}), "That piece is not in your storage.") << "a repeated wear";
    setLevel(me, 6);
    EXPECT_EQ(refusal(me, 212, {str(helmet)}), "");
    auto list = storage(me);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, hat) << "the hat went back to storage";

    auto armory = send(Target::Game, 210, sessionFields(me));
    ASSERT_EQ(armory->GetStatus(), 0);
    ReadBuffer& in = *armory->GetBuffer();
    EXPECT_EQ(in.GetChar(), 1);
    // Slots are counted from 0 in this answer: 5 holds the helmet and 6 the family badge. Commands
    // that name a slot count from 1, so taking off the helmet below sends 6.
    for (int slot = 0; slot < 7; ++slot) {
        const int equipped = in.GetChar();
        EXPECT_EQ(equipped, slot == 5 || slot == 6 ? 1 : 0) << slot;
        // An empty slot is a single 0 byte with no fields behind it. Reading on would shift all
        // later slots.
        if (!equipped) continue;
        // The badge comes with an empty id, so there is nothing a client could send back to
        // repair, melt or sell it.
        EXPECT_EQ(in.GetString(), slot == 5 ? helmet : "");
        EXPECT_EQ(in.GetString(), slot == 5 ? "Iron Helmet" : "Family Badge");
        in.GetShort();
        in.GetShort();
        in.GetString();
    }
    // Nine numbers close the answer, whatever is worn. With the helmet and the badge on, only the
    // second and the sixth are above 0.
    const int bonus[9] = {0, 4, 0, 0, 0, 3, 0, 0, 0};
    for (int b : bonus) EXPECT_EQ(in.GetShort(), b);
    EXPECT_EQ(in.GetRemaining(), 0u);

    // Another player sees the same pieces, without their ids; an unknown player has no armory.
    Login viewer = player("Viewer");
    auto seen = send(Target::Game, 220, sessionFields(viewer, {str(me.qelId)}));
    ASSERT_EQ(seen->GetStatus(), 0);
    ReadBuffer& v = *seen->GetBuffer();
    v.GetChar();
    // The five slots before the helmet are empty, so each takes just one byte.
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(v.GetChar(), 0);
    EXPECT_EQ(v.GetChar(), 1);
    EXPECT_EQ(v.GetString(), "");
    EXPECT_EQ(v.GetString(), "Iron Helmet");
    EXPECT_EQ(status(viewer, 220, {str("nobody")}), 1);

    EXPECT_EQ(refusal(me, 216, {chr(7)}), "Your family badge never leaves you.");
    EXPECT_EQ(refusal(me, 216, {chr(1)}), "Nothing is worn there.");
    // Taking the helmet off puts it back beside the hat, which makes two pieces in storage. The
    // second try finds the slot empty.
    EXPECT_EQ(refusal(me, 216, {chr(6)}), "");
    EXPECT_EQ(refusal(me, 216, {chr(6)}), "Nothing is worn there.");
    EXPECT_EQ(storage(me).size(), 2u);
}

TEST_F(TradeEconomy, APieceIsOnlyUsedByItsOwnerFromHisStorage) {
    Login me = player("Owner"), other = player("Other");
    // No money is set here, so what a new character starts with has to cover the hat's 150 coins.
    std::string hat = buyPiece(me, 109);
    // Wear, repair and melt get the same words for another player's piece as for one that does not
    // exist, so the answer does not give away which ids are taken.
    for (int command : {212, 213, 214})
        EXPECT_EQ(refusal(other, command, {str(hat)}), "That piece is not in your storage.") << command;
    // Ids arrive as text, so values that are not a piece's number have to end in the ordinary
    // refusal too, never in a query or a failed conversion.
    for (const std::string& bad : {std::string("0"), std::string("x1"), std::string("1 OR 1=1"), std::string("")})
        EXPECT_EQ(refusal(me, 214, {str(bad)}), "That piece is not in your storage.") << bad;
    EXPECT_EQ(status(other, 611, {str(hat), i32(500)}), 4);
    EXPECT_EQ(storage(me).size(), 1u);
}

TEST_F(TradeEconomy, RepairCostsTwoCoinsAPointAndMeltingPaysOnce) {
    Login me = player("Smith");
    setMoney(me, 1000, 0);
    std::string hat = buyPiece(me, 109); // 150 coins, limit 30
    EXPECT_EQ(refusal(me, 213, {str(hat)}), "Straw Hat is as good as new already.");
    setDurability(hat, 10);
    // The hat lacks 30 - 10 = 20 points, which makes 40 coins at two a point. 39 tests one coin
    // too few, and 40 that the exact sum is enough and leaves 0.
    setMoney(me, 39, 0);
    EXPECT_EQ(refusal(me, 213, {str(hat)}), "The repair costs 40 gold. You do not have enough.");
    setMoney(me, 40, 0);
    EXPECT_EQ(refusal(me, 213, {str(hat)}), "");
    EXPECT_EQ(balances(me).first, 0);
    EXPECT_EQ(storage(me)[0].current, 30);

    auto melt = send(Target::Game, 214, sessionFields(me, {str(hat)}));
    ASSERT_EQ(melt->GetStatus(), 0);
    // 150 / 4 is 37.5, and the half coin is dropped.
    EXPECT_EQ(melt->GetBuffer()->GetInt(), 37); // a quarter of 150
    EXPECT_EQ(refusal(me, 214, {str(hat)}), "That piece is not in your storage.");
    // Still 37 after the second melt, so the piece paid only once.
    EXPECT_EQ(balances(me).first, 37);
    setMoney(me, 1000, 0);
    // The necklace has a refusal of its own, different from that of a hat that is merely
    // undamaged.
    std::string necklace = buyPiece(me, 201);
    EXPECT_EQ(refusal(me, 213, {str(necklace)}), "Copper Necklace never wears out.");
}

TEST_F(TradeEconomy, StorageGrowsByFivePlacesForFiveCoinsAPlaceUpToItsLimit) {
    Login me = player("Keeper");
    setMoney(me, 10'000, 0);
    int capacity = 0;
    storage(me, &capacity);
    EXPECT_EQ(capacity, 10);
    int64_t paid = 0;
    // The price depends on the size before enlarging: 50 coins at 10 places, 75 at 15, 100 at 20.
    // The sum is kept here to be compared with the balance at the end.
    for (int cap = 10; cap < kMaxStorageCapacity; cap += 5) {
        EXPECT_EQ(refusal(me, 215), "");
        paid += cap * 5;
    }
    storage(me, &capacity);
    EXPECT_EQ(capacity, kMaxStorageCapacity);
    EXPECT_EQ(refusal(me, 215), "Your storage is as large as it can be.");
    EXPECT_EQ(balances(me).first, 10'000 - paid);
    setMoney(me, 0, 0);
    Login poor = player("Pauper");
    // The first enlargement costs 10 × 5 = 50, so 49 is one coin short.
    setMoney(poor, 49, 0);
    EXPECT_EQ(refusal(poor, 215), "Enlarging costs 50 gold. You do not have enough.");
}

// ---- Personal shop -----------------------------------------------------------------------------

TEST_F(TradeEconomy, ASaleMovesThePieceAndItsPriceBetweenTwoPlayersOnce) {
    Login seller = player("Seller"), buyer = player("Buyer");
    setMoney(seller, 1000, 0);
    std::string hat = buyPiece(seller, 109);
    // 99 and 1,000,000 lie just outside the allowed prices; 100 is accepted in a later test. The
    // hat stays in storage through these refusals, or the sale below would fail.
    for (int price : {99, 1'000'000, -5}) EXPECT_EQ(status(seller, 611, {str(hat), i32(price)}), 2) << price;
    EXPECT_EQ(status(seller, 611, {str(hat), i32(400)}), 0);
    // On sale means no longer in storage, so a repeated request does not find the piece.
    EXPECT_EQ(status(seller, 611, {str(hat), i32(400)}), 4) << "already on sale";
    auto offered = shop(buyer, seller);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].price, 400);
    EXPECT_TRUE(storage(seller).empty());

    setMoney(buyer, 399, 0);
    // Status 4 covers both a price the buyer cannot pay and an owner buying from himself.
    EXPECT_EQ(status(buyer, 613, {str(hat), str(seller.qelId)}), 4) << "too dear";
    EXPECT_EQ(status(seller, 613, {str(hat), str(seller.qelId)}), 4) << "nobody buys from himself";
    // The piece is for sale, but in the seller's shop. The owner named in the request has to be
    // the right one, or it counts as not there.
    EXPECT_EQ(status(buyer, 613, {str(hat), str(buyer.qelId)}), 3) << "not in that shop";
    EXPECT_EQ(status(buyer, 613, {str(hat), str("nobody")}), 1);
    setMoney(buyer, 500, 0);
    EXPECT_EQ(status(buyer, 613, {str(hat), str(seller.qelId)}), 0);
    EXPECT_EQ(status(buyer, 613, {str(hat), str(seller.qelId)}), 3) << "a repeated buy";
    EXPECT_EQ(balances(buyer).first, 100);
    // The seller began with 1000, paid 150 for the hat and gets the full 400, so nothing is held
    // back from the sale.
    EXPECT_EQ(balances(seller).first, 850 + 400);
    ASSERT_EQ(storage(buyer).size(), 1u);
    // The same id shows that the piece itself changed hands and was not made anew.
    EXPECT_EQ(storage(buyer)[0].id, hat);
    EXPECT_TRUE(shop(buyer, seller).empty());

    auto record = send(Target::Game, 614, sessionFields(seller));
    ASSERT_EQ(record->GetStatus(), 0);
    ASSERT_EQ(record->GetBuffer()->GetChar(), 1);
    EXPECT_EQ(record->GetBuffer()->GetChar(), kRecordSold);
    EXPECT_EQ(record->GetBuffer()->GetString(), "Buyer bought your Straw Hat for 400 gold.");
}

TEST_F(TradeEconomy, OfTwoBuyersPressingAtOnceExactlyOneGetsThePiece) {
    Login seller = player("Seller");
    std::vector<Login> buyers;
    // Two new buyers for each of the three rounds, so the count of pieces at the end of a round is
    // not disturbed by an earlier win.
    for (int i = 0; i < 6; ++i) buyers.push_back(player("Buyer" + std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        setMoney(seller, 1000, 0);
        std::string hat = buyPiece(seller, 109);
        ASSERT_EQ(status(seller, 611, {str(hat), i32(300)}), 0);
        // Read after the seller has paid for the hat, so the sale is the only change left to
        // measure.
        const int64_t sellerBefore = character(seller).coins;
        Login& a = buyers[size_t(2 * round)];
        Login& b = buyers[size_t(2 * round + 1)];
        setMoney(a, 1000, 0);
        setMoney(b, 1000, 0);
        int statusA = -1, statusB = -1;
        // Each thread writes its own status, and both are joined before either is read. The names
        // stay at -1 if a request never gets that far, which no check below accepts.
        std::thread ta([&] { statusA = status(a, 613, {str(hat), str(seller.qelId)}); });
        std::thread tb([&] { statusB = status(b, 613, {str(hat), str(seller.qelId)}); });
        ta.join();
        tb.join();
        EXPECT_EQ((statusA == 0) + (statusB == 0), 1) << statusA << " " << statusB;
        // The loser has to see "not in that shop", the same as a buyer who comes late, and not
        // some error from the clash itself.
        EXPECT_EQ((statusA == 3) + (statusB == 3), 1) << statusA << " " << statusB;
        // The two are added up because either may win. If both had paid, the sum would be 1400
        // instead of 1700.
        EXPECT_EQ(character(a).coins + character(b).coins, 2000 - 300);
        EXPECT_EQ(character(seller).coins, sellerBefore + 300);
        EXPECT_EQ(storage(a).size() + storage(b).size(), 1u);
    }
}

TEST_F(TradeEconomy, TheOwnerTakesOffAndEnlargesOnlyHisOwnShop) {
    Login seller = player("Seller"), other = player("Other");
    setMoney(seller, 10'000, 0);
    std::string hat = buyPiece(seller, 109);
    ASSERT_EQ(status(seller, 611, {str(hat), i32(300)}), 0);
    // Another player's piece is refused with the same status as one that is not on sale.
    EXPECT_EQ(status(other, 612, {str(hat)}), 3);
    EXPECT_EQ(status(seller, 612, {str(hat)}), 0);
    EXPECT_EQ(status(seller, 612, {str(hat)}), 3) << "a repeated take-off";
    EXPECT_EQ(storage(seller).size(), 1u);

    int capacity = 0;
    shop(other, seller, &capacity);
    EXPECT_EQ(capacity, kStartStallCapacity);
    const int64_t before = character(seller).coins;
    EXPECT_EQ(status(seller, 615), 0); // 5 × 50 − 200 = 50
    EXPECT_EQ(status(seller, 615), 0); // 6 × 50 − 200 = 100
    EXPECT_EQ(character(seller).coins, before - 150);
    shop(other, seller, &capacity);
    // Each enlargement adds one place, so the two together cost 50 + 100 = 150 and lead from 5
    // places to 7.
    EXPECT_EQ(capacity, kStartStallCapacity + 2);
    setMoney(other, 49, 0);
    // A shop of the starting size costs 50 to enlarge, one coin more than the other player has.
    EXPECT_EQ(status(other, 615), 2);
    EXPECT_EQ(status(other, 610, {str("no such player")}), 1);

    // A full shop takes no more pieces.
    std::vector<std::string> pieces;
    for (int i = 0; i < kStartStallCapacity + 2; ++i) {
        // The hat went back to storage when it was taken off, so it can be put up again as the
        // first of the seven pieces.
        std::string p = i == 0 ? hat : buyPiece(seller, 109);
        EXPECT_EQ(status(seller, 611, {str(p), i32(100)}), 0) << i;
    }
    std::string extra = buyPiece(seller, 109);
    // The eighth piece is in storage and its price is allowed, so only the full shop can be the
    // reason for status 4.
    EXPECT_EQ(status(seller, 611, {str(extra), i32(100)}), 4);
}

// ---- Lottery -----------------------------------------------------------------------------------

TEST_F(TradeEconomy, ADrawIsPaidOnceAndPaysTheGiftItNames) {
    Login me = player("Lucky");
    auto wheel = send(Target::Game, 205, sessionFields(me));
    ASSERT_EQ(wheel->GetStatus(), 0);
    ReadBuffer& w = *wheel->GetBuffer();
    // The kind comes from the wheel itself and has to be sent back with the draw; a different one
    // gets status 3.
    const int kind = w.GetChar();
    ASSERT_EQ(w.GetChar(), 12);
    std::map<int, LotteryGift> gifts;
    for (int i = 0; i < 12; ++i) {
        LotteryGift g;
        g.giftId = w.GetShort();
        w.GetChar();
        g.itemId = w.GetShort();
        g.amount = w.GetInt();
        gifts[g.giftId] = g;
    }
    EXPECT_EQ(w.GetRemaining(), 0u);
    EXPECT_EQ(status(me, 206, {chr(kind + 1)}), 3);
    // A draw costs 100 coins. With 99 it is refused and the money must stay as it was.
    setMoney(me, 99, 0);
    EXPECT_EQ(status(me, 206, {chr(kind)}), 2);
    EXPECT_EQ(character(me).coins, 99);

    // The gift is left to chance, so the draw is repeated to meet several gifts, coins as well as
    // items.
    for (int i = 0; i < 20; ++i) {
        // Exactly the price of one draw, so the coins afterwards are the prize alone, or 0 when an
        // item was won.
        setMoney(me, 100, 0);
        const CharacterRecord before = character(me);
        // Runs at once inside its own scope, so its transaction and connection are closed before
        // the draw is sent to the server.
        const int64_t itemsBefore = [&] {
            auto db = open();
            Transaction tx(*db);
            int64_t total = 0;
            for (const OwnedItem& it : characterItems(*db, before.id)) total += it.count;
            return total;
        }();
        auto draw = send(Target::Game, 206, sessionFields(me, {chr(kind)}));
        ASSERT_EQ(draw->GetStatus(), 0);
        const int giftId = draw->GetBuffer()->GetShort();
        const std::string text = draw->GetBuffer()->GetString();
        // Has to stop the test, since the lookup below would otherwise quietly add an empty gift
        // under the unknown id.
        ASSERT_EQ(gifts.count(giftId), 1u) << giftId;
        const LotteryGift& g = gifts[giftId];
        // Item id 0 marks a prize in coins.
        if (g.itemId == 0) {
            EXPECT_EQ(character(me).coins, g.amount) << text;
            EXPECT_EQ(text, "You won " + std::to_string(g.amount) + " gold!");
        } else {
            EXPECT_EQ(character(me).coins, 0);
            EXPECT_EQ(items(me, g.itemId) > 0, true);
            auto db = open();
            Transaction tx(*db);
            int64_t total = 0;
            for (const OwnedItem& it : characterItems(*db, before.id)) total += it.count;
            // Compares the whole pack and not just the item won, so a gift that also added
            // something else would show.
            EXPECT_EQ(total, itemsBefore + g.amount);
        }
    }
}

TEST(LotteryChances, TheWheelsWeightsAddUpToAThousandAndEveryRollLandsOnAGift) {
    int total = 0;
    for (const LotteryGift& g : lotteryGifts()) total += g.weight;
    EXPECT_EQ(total, 1000);
    EXPECT_EQ(lotteryGifts().size(), 12u);
    std::map<int, int> hits;
    // Goes through the rolls 0 to 999 once each instead of drawing at random, so the result is
    // exact: a gift of weight w must be hit w times, which is a chance of w in 1000.
    for (uint64_t roll = 0; roll < 1000; ++roll) ++hits[lotteryGiftFor(roll).giftId];
    for (const LotteryGift& g : lotteryGifts()) EXPECT_EQ(hits[g.giftId], g.weight) << g.giftId;
}

} // namespace
} // namespace kav::server::testing
