// The pack's counts and the currencies: nothing taken that is not there, nothing below zero.
#include "server/characters/Wallet.h"
#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/storage/Schema.h"

#include <gtest/gtest.h>

namespace kav::server {
namespace {

// Checks item counts and currency balances against an in-memory database that each test gets anew,
// with character 7 holding 50 coins and 3 gold. The functions are called directly, inside a
// transaction that the test opens and leaves uncommitted.
class Holdings : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::open(":memory:");
        migrateSchema(*db);
        Transaction tx(*db);
        db->query(
              "INSERT INTO accounts (id, user_id, user_name, password_hash, created_at) "
              "VALUES (1, '100000001', 'someone', 'x', 0)")
            .run();
        db->query(
              "INSERT INTO characters (id, account_id, server_id, name, sex, head, level, experience, "
              "life, coins, gold, created_at) VALUES (7, 1, 1, 'Hero', 1, 0, 1, 0, 100, 50, 3, 0)")
            .run();
        // Committed here because each test begins a transaction of its own on this same
        // connection.
        tx.commit();
    }
    std::unique_ptr<Database> db;
};

TEST_F(Holdings, PiecesAreTakenOnlyWhenOwnedAndTheLastOneEmptiesTheRow) {
    Transaction tx(*db);
    addItems(*db, 7, 41, 2);
    addItems(*db, 7, 41, 1);
    addItems(*db, 7, 9, 1);
    EXPECT_EQ(itemCount(*db, 7, 41), 3);
    // Asking for 4 when 3 are owned takes nothing at all, not the 3 that are there.
    EXPECT_FALSE(takeItems(*db, 7, 41, 4));
    EXPECT_EQ(itemCount(*db, 7, 41), 3);
    EXPECT_TRUE(takeItems(*db, 7, 41, 2));
    EXPECT_TRUE(takeItems(*db, 7, 41, 1));
    EXPECT_EQ(itemCount(*db, 7, 41), 0);
    EXPECT_FALSE(takeItems(*db, 7, 41, 1));
    EXPECT_FALSE(takeItems(*db, 7, 9, 0));
    // Item 41 is missing from the list rather than present with a count of 0.
    std::vector<OwnedItem> items = characterItems(*db, 7);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemId, 9);
    EXPECT_EQ(items[0].count, 1);
}

TEST_F(Holdings, ABalanceNeverGoesBelowZero) {
    Transaction tx(*db);
    EXPECT_FALSE(spend(*db, 7, Currency::Coins, 51));
    EXPECT_TRUE(spend(*db, 7, Currency::Coins, 50));
    EXPECT_EQ(balance(*db, 7, Currency::Coins), 0);
    // Subtracting a negative amount would add gold; the 3 + 4 = 7 below shows that the refusal
    // left the balance alone.
    EXPECT_FALSE(spend(*db, 7, Currency::Gold, -1));
    earn(*db, 7, Currency::Gold, 4);
    EXPECT_EQ(balance(*db, 7, Currency::Gold), 7);
    EXPECT_FALSE(spend(*db, 8, Currency::Gold, 0)) << "no such character";
}

} // namespace
} // namespace kav::server
