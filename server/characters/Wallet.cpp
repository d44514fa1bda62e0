/*
 * Reads and changes one of two balance columns in a character's row, using a fixed SQL text picked
 * by currency. The test for enough money sits in the same UPDATE as the subtraction, so a caller
 * need not read the balance first, and the count of changed rows tells whether the payment went
 * through.
 */
#include "server/characters/Wallet.h"

#include "server/storage/Database.h"

namespace kav::server {
namespace {

// The column is chosen from our own enum, never from outside text.
const char* balanceQuery(Currency c) {
    return c == Currency::Coins ? "SELECT coins FROM characters WHERE id = ?1"
                                : "SELECT gold FROM characters WHERE id = ?1";
}
const char* spendQuery(Currency c) {
    return c == Currency::Coins ? "UPDATE characters SET coins = coins - ?2 WHERE id = ?1 AND coins >= ?2"
                                : "UPDATE characters SET gold = gold - ?2 WHERE id = ?1 AND gold >= ?2";
}
const char* earnQuery(Currency c) {
    return c == Currency::Coins ? "UPDATE characters SET coins = coins + ?2 WHERE id = ?1"
                                : "UPDATE characters SET gold = gold + ?2 WHERE id = ?1";
}

} // namespace

int64_t balance(Database& db, int64_t characterId, Currency currency) {
    Statement q = db.query(balanceQuery(currency));
    q.bind(1, characterId);
    // A character that does not exist reads as 0.
    int64_t value = q.step() ? q.columnInt(0) : 0;
    q.run();
    return value;
}

bool spend(Database& db, int64_t characterId, Currency currency, int64_t amount) {
    // A negative amount would pass the balance test and add money.
    if (amount < 0) return false;
    db.query(spendQuery(currency)).bind(1, characterId).bind(2, amount).run();
    // Zero rows means too little money or no such character; the caller cannot tell which.
    return db.changes() == 1;
}

void earn(Database& db, int64_t characterId, Currency currency, int64_t amount) {
    if (amount <= 0) return;
    db.query(earnQuery(currency)).bind(1, characterId).bind(2, amount).run();
}

} // namespace kav::server
