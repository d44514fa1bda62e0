// The copies of what requests read most (characters, storage, the notice): after any committed
// write, by any command, thread or connection, a read finds it; a write rolled back leaves them
// right; a read transaction that began before a copy was made reads its own snapshot; a write
// transaction reads the database. Underneath, the watch that tells which rows a commit changed.
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "server/ServerContext.h"
#include "server/accounts/AccountStore.h"
#include "server/accounts/SessionStore.h"
#include "server/characters/CharacterCopies.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Dispatcher.h"
#include "server/commands/Reply.h"
#include "server/hub/HubNews.h"
#include "server/hub/NoticeCopies.h"
#include "server/storage/Database.h"
#include "server/storage/ReadCopies.h"
#include "server/trade/StorageCopies.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>

namespace kav::server::testing {
namespace {

// Checks the copies against the database they stand for. The first two tests work without a
// server: one asks which rows a commit counts as changed, the other when a kept value may be
// handed out. The rest start a ServerContext and follow one pattern: read once so that a copy
// exists, write, then compare the copy with what the store functions read. A ReadStamp ties the
// two layers together, since its commit count is compared with the count at which a row last
// changed. It exists only inside a read transaction, so it is taken there.
ReadStamp stampOfAFreshRead(Database& db) {
    ReadTransaction tx(db);
    return *db.readStamp();
}

TEST(RowWatch, ACommitStampsTheRowsItChangedAndARollbackNothing) {
    TempFolder folder;
    for (const std::string& path : {folder.file("rows.sqlite3"), std::string(":memory:")}) {
        SCOPED_TRACE(path);
        auto db = Database::open(path);
        db->execScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO t VALUES (1, 0), (2, 0);");
        // The reference is kept for the whole loop: row() and anyRow() are asked again after each
        // case and tell of the commits made since.
        const TableChanges& rows = db->watchRows("t", "id");
        // The cases share one table and run in order: row 2 has to be deleted before the insert
        // can bring it back, and the last delete leaves the table empty.
        struct Case {
            const char* what;
            const char* sql;
            bool commit;
            bool row1, row2; // counted as changed
        } cases[] = {
            {"an update of row 1", "UPDATE t SET v = v + 1 WHERE id = 1", true, true, false},
            {"an update of row 2, rolled back", "UPDATE t SET v = v + 1 WHERE id = 2", false, false, false},
            {"an update of no row", "UPDATE t SET v = 9 WHERE id = 100", true, false, false},
            {"a delete of row 2", "DELETE FROM t WHERE id = 2", true, false, true},
            {"a new row: it may stand where rows went unheard", "INSERT INTO t VALUES (2, 0)", true, true, true},
            {"a delete of every row", "DELETE FROM t", true, true, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Taken before the write, as the line to measure from. If this read saw 5 commits, a
            // row the case changed must afterwards give more than 5, and an untouched row 5 or
            // less.
            const ReadStamp before = stampOfAFreshRead(*db);
            {
                // The inner scope ends the transaction before the next stamp is taken. Without
                // commit() the write is rolled back there.
                Transaction tx(*db);
                db->query(c.sql).run();
                if (c.commit) tx.commit();
            }
            const ReadStamp after = stampOfAFreshRead(*db);
            EXPECT_EQ(rows.row(1) > before.commits, c.row1);
            EXPECT_EQ(rows.row(2) > before.commits, c.row2);
            // A change numbered above this later read would make a copy taken by that read look
            // older than the change, and it would not be used.
            EXPECT_LE(std::max(rows.row(1), rows.row(2)), after.commits) << "a read after the commit holds it";
            EXPECT_EQ(rows.anyRow() > before.commits, c.row1 || c.row2);
        }
        // The hook would name the moved row by its new id only.
        Transaction tx(*db);
        // The refusal comes from query() itself, as run() is not called, and the table is empty by
        // now, so it does not depend on a matching row. In SQLite rowid is another name for an
        // INTEGER PRIMARY KEY, so both spellings must be caught.
        EXPECT_THROW(db->query("UPDATE t SET id = 7 WHERE id = 1"), StorageError);
        EXPECT_THROW(db->query("UPDATE t SET rowid = 7 WHERE id = 1"), StorageError);
        EXPECT_FALSE(db->readStamp()) << "a write transaction reads only the database";
    }
}

TEST(ReadCopyRule, ACopyStandsOnlyForReadsWhoseSnapshotHoldsWhatItHolds) {
    // With the last change at 8, a copy read at 10 and an asker at 12 both include it, so 42 is
    // handed out. An asker at 6 must not see change 8 yet, and a copy read at 6 lacks it. The last
    // case has the counts of the first and differs only in the other connection's write, which the
    // counts alone would miss.
    struct Case {
        const char* what;
        uint64_t copyRead, askerRead, lastChange; // commit counts
        bool otherConnectionWrote;
        bool used;
    } cases[] = {
        {"both read after the last change", 10, 12, 8, false, true},
        {"the asker's snapshot is older than the change", 10, 6, 8, false, false},
        {"the copy is older than the change", 6, 12, 8, false, false},
        {"another connection wrote in between", 10, 12, 8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full name picks the template: the fixture further down is also called ReadCopies, in
        // the inner namespace.
        kav::server::ReadCopies<int, int> copies(10);
        const auto readAt = std::chrono::steady_clock::now();
        copies.keep(1, 42, ReadStamp{c.copyRead, 5}, readAt);
        // The second number of the stamp differs, 6 against 5, when another connection wrote. The
        // last change is asked for at lookup, so a copy need not be touched when its row changes.
        std::optional<int> found =
            copies.find(1, ReadStamp{c.askerRead, c.otherConnectionWrote ? 6u : 5u}, [&](int) { return c.lastChange; });
        EXPECT_EQ(found.has_value(), c.used);
        if (c.used) {
            EXPECT_EQ(*found, 42);
        }
    }
}

// One server's state with two players, and the copies it keeps.
class ReadCopies : public ::testing::Test {
protected:
    void SetUp() override {
        config.dataDir = folder.path();
        config.log = [](std::string_view) {};
        config.passwordHashMemory = kEmbeddedHashMemory;
        // The clock reads the member at each call, so a test moves the server's time by changing
        // now.
        config.clock = [this] { return now; };
        server = std::make_unique<ServerContext>(config);
        Database& db = server->db();
        // Accounts, characters and sessions are written straight through the stores, in this order
        // because each step needs the account's id. The token lets a test send commands without
        // logging in first.
        Transaction tx(db);
        for (Player* p : {&me, &other}) {
            p->accountId = insertAccount(db, newUserId(db), p->name, "hash", "", now);
            p->characterId = createCharacter(db, p->accountId, config.serverId, p->name, 1, now);
            p->token = openSession(db, p->accountId, now, 3600);
        }
        tx.commit();
    }
    Database& db() { return server->db(); }

    // Runs `sql` with ?1 bound to `value` in a write transaction, committed or rolled back.
    void write(const std::string& sql, int64_t value, bool commit = true) {
        Transaction tx(db());
        db().query(sql).bind(1, value).run();
        if (commit) tx.commit();
    }

    // The tie holds references, so both records must outlive the comparison. A field added to
    // CharacterRecord is compared only once it is listed here.
    static auto fields(const CharacterRecord& c) {
        return std::tie(c.id, c.accountId, c.serverId, c.userId, c.name, c.sex, c.head, c.level, c.experience, c.life,
                        c.coins, c.gold, c.vipLevel, c.wins, c.fights);
    }
    // Whether the copy of my character says what the database says, in one read transaction.
    void expectMyCharacterAsStored() {
        // Both reads share one snapshot, so a difference can only come from the copy and not from
        // a commit that fell between them.
        ReadTransaction tx(db());
        std::optional<CharacterRecord> copy = server->characters().find(me.accountId, config.serverId);
        std::optional<CharacterRecord> stored = findCharacter(db(), me.accountId, config.serverId);
        // After a delete both must be empty. The assertion also guards the dereference of the copy
        // below.
        ASSERT_EQ(copy.has_value(), stored.has_value());
        if (stored) {
            EXPECT_EQ(fields(*copy), fields(*stored));
        }
    }
    int64_t myCoins() {
        // Needs the character to exist, as the result is dereferenced unchecked. The call also
        // leaves a copy behind for later reads to find.
        ReadTransaction tx(db());
        return server->characters().find(me.accountId, config.serverId)->coins;
    }

    struct Player {
        std::string name;
        int64_t accountId = 0, characterId = 0;
        std::string token;
    };
    TempFolder folder;
    ServerConfig config;
    // Seconds, read by the server's clock.
    int64_t now = 1'700'000'000;
    // Declared after the folder, the config and the clock's value, so it is destroyed before them.
    std::unique_ptr<ServerContext> server;
    Player me{"Mine", 0, 0, ""}, other{"Theirs", 0, 0, ""};
};

TEST_F(ReadCopies, ACharacterReadAfterAnyWriteIsTheStoredOne) {
    // Each case works on what the earlier ones left, so the delete comes last: the others need the
    // character. The VIP case writes to accounts, not characters, because the record also carries
    // a value from there.
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"its coins", [&] { write("UPDATE characters SET coins = coins + 7 WHERE id = ?1", me.characterId); }},
        {"its account's VIP level", [&] { write("UPDATE accounts SET vip_level = 3 WHERE id = ?1", me.accountId); }},
        {"its name, rolled back",
         [&] { write("UPDATE characters SET name = 'Renamed' WHERE id = ?1", me.characterId, false); }},
        {"its progress, by the store",
         [&] {
             Transaction tx(db());
             CharacterRecord c = *findCharacter(db(), me.accountId, config.serverId);
             c.level += 1;
             c.wins += 1;
             saveCharacterProgress(db(), c);
             tx.commit();
         }},
        {"another player's character",
         [&] { write("UPDATE characters SET coins = 1 WHERE id = ?1", other.characterId); }},
        {"through another connection to the file",
         [&] {
             // This commit is made on a connection of its own, the case for which a stamp carries
             // its second number.
             auto operatorDb = Database::open(databasePath(config.dataDir));
             Transaction tx(*operatorDb);
             operatorDb->query("UPDATE characters SET gold = gold + 50 WHERE id = ?1").bind(1, me.characterId).run();
             tx.commit();
         }},
        {"on another thread",
         [&] {
             std::thread([&] { write("UPDATE characters SET life = life + 1 WHERE id = ?1", me.characterId); }).join();
         }},
        {"the character deleted", [&] { write("DELETE FROM characters WHERE id = ?1", me.characterId); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this read there might be no copy to go stale, and the check after the write
        // would pass on a fresh read alone.
        expectMyCharacterAsStored(); // the copy is made, or already there
        c.write();
        expectMyCharacterAsStored();
    }
}

TEST_F(ReadCopies, AReadTransactionOlderThanTheCopyReadsItsOwnSnapshot) {
    const int64_t before = myCoins();
    // The optional lets the test end this transaction by hand, halfway through.
    std::optional<ReadTransaction> older;
    older.emplace(db());
    // This read must come before the other thread's commit: a snapshot started later would already
    // hold the new coins, and the test would prove nothing.
    ASSERT_EQ(findCharacter(db(), me.accountId, config.serverId)->coins, before); // its snapshot starts
    std::thread([&] {
        write("UPDATE characters SET coins = coins + 5 WHERE id = ?1", me.characterId);
        EXPECT_EQ(myCoins(), before + 5) << "the copy now holds the new coins";
    }).join();
    // If before was 100, the copy now says 105, yet this transaction must still find 100, because
    // its stamp is older than the change.
    EXPECT_EQ(server->characters().find(me.accountId, config.serverId)->coins, before);
    older.reset();
    EXPECT_EQ(myCoins(), before + 5);
}

TEST_F(ReadCopies, AWriteTransactionReadsItsOwnWritesAndItsRollbackLeavesTheCopy) {
    const int64_t before = myCoins();
    {
        Transaction tx(db());
        db().query("UPDATE characters SET coins = 0 WHERE id = ?1").bind(1, me.characterId).run();
        // Inside the write transaction the copy still has the old coins, so 0 can only come from
        // the database.
        EXPECT_EQ(server->characters().find(me.accountId, config.serverId)->coins, 0);
    }
    // The 0 read above must not have been kept as a copy, since its write never committed.
    EXPECT_EQ(myCoins(), before);
}

TEST_F(ReadCopies, AStorageReadAfterAnyWriteIsTheStoredOne) {
    // Set by the first case and used by later ones. The lambdas capture it by reference, so they
    // see the id given at run time and not this 0.
    int64_t piece = 0;
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a piece added",
         [&] {
             Transaction tx(db());
             piece = addPiece(db(), me.characterId, 1, 10);
             tx.commit();
         }},
        {"a piece added, rolled back",
         [&] {
             Transaction tx(db());
             addPiece(db(), me.characterId, 2, 10);
         }},
        {"the piece worn out", [&] { write("UPDATE equipment_pieces SET durability = 3 WHERE id = ?1", piece); }},
        {"a piece of another player's moved in",
         [&] {
             int64_t theirs = 0;
             {
                 // Committed first under the other player, so the move is a commit of its own. It
                 // changes a row that my storage did not hold when its copy was made.
                 Transaction tx(db());
                 theirs = addPiece(db(), other.characterId, 3, 10);
                 tx.commit();
             }
             Transaction move(db());
             movePiece(db(), theirs, me.characterId, PiecePlace::Storage, -1, 0, now);
             move.commit();
         }},
        {"the piece worn",
         [&] {
             Transaction tx(db());
             movePiece(db(), piece, me.characterId, PiecePlace::Worn, 0, 0, now);
             tx.commit();
         }},
        {"the storage enlarged",
         [&] {
             Transaction tx(db());
             // No piece changes here, only the capacity, so a copy that followed the pieces alone
             // would keep the old size.
             saveTradeCapacities(db(), me.characterId, TradeCapacities{15, 5});
             tx.commit();
         }},
    };
    auto expectAsStored = [&] {
        ReadTransaction tx(db());
        std::shared_ptr<const StorageContents> copy = server->storages().find(me.characterId);
        EXPECT_EQ(copy->capacity, tradeCapacities(db(), me.characterId).storage);
        std::vector<EquipmentPiece> stored = piecesAt(db(), me.characterId, PiecePlace::Storage);
        ASSERT_EQ(copy->pieces.size(), stored.size());
        // Compared by position, so the copy must also keep the order in which the store returns
        // the pieces.
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(copy->pieces[i].id, stored[i].id);
            EXPECT_EQ(copy->pieces[i].durability, stored[i].durability);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectAsStored();
        c.write();
        expectAsStored();
    }
}

TEST_F(ReadCopies, TheNoticeReadAfterAnyChangeOrAsTimeGoesOnIsTheStoredOne) {
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a notice posted, for two seconds",
         [&] {
             Transaction tx(db());
             // Posted at time T, it ends at T + 2. The next two cases move the clock to T + 1,
             // where it still runs, and to T + 2, where it is over. Nothing is written in between,
             // so a copy cannot rely on commits alone to know when it is out of date.
             postNotice(db(), 0, "Soon over.", now, now + 2);
             tx.commit();
         }},
        {"a second later", [&] { now += 1; }},
        {"once it has ended", [&] { now += 1; }},
        {"a notice posted, rolled back",
         [&] {
             Transaction tx(db());
             postNotice(db(), 0, "Never.", now);
         }},
        {"every notice cleared",
         [&] {
             Transaction tx(db());
             clearNotices(db());
             tx.commit();
         }},
    };
    auto expectAsStored = [&] {
        ReadTransaction tx(db());
        // Both sides get the same time, so they must agree on whether a notice has ended as well
        // as on its text.
        EXPECT_EQ(server->notices().find(config.serverId, now), currentNotice(db(), config.serverId, now));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectAsStored();
        c.change();
        expectAsStored();
    }
}

// Through the commands themselves: one that writes and commits, one that writes and fails.
void spendInFailure(CommandContext& ctx, Request&, Reply&) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    db.query("UPDATE characters SET coins = 0 WHERE account_id = ?1").bind(1, ctx.player().accountId).run();
    // The throw leaves before any commit, so unwinding destroys tx and the coins set to 0 are
    // rolled back.
    throw StorageError("failed after the write");
}

TEST_F(ReadCopies, BalancesAfterAnotherCommandWroteOrFailedAreTheStoredOnes) {
    CommandRegistry registry;
    registerAllCommands(registry);
    // Registered with a session, because the handler asks for ctx.player().
    registry.add({Endpoint::Game, 9001, SessionFields::kSession, "spend, then fail", spendInFailure});
    Dispatcher dispatcher(*server, registry);
    std::string userId;
    {
        ReadTransaction tx(db());
        userId = findCharacter(db(), me.accountId, config.serverId)->userId;
    }
    auto ask = [&](int command) {
        // The user id and the token come first in the body, as the session check needs them before
        // the handler runs.
        SendPackage request(64, kEndianBig);
        request.SetCommand(short(command));
        request.GetBuffer()->Write(userId.c_str());
        request.GetBuffer()->Write(me.token.c_str());
        std::vector<uint8_t> answer = dispatcher.dispatch(Endpoint::Game, request.GetData(), request.GetDataSize());
        return std::vector<uint8_t>(answer);
    };
    auto coins = [&] {
        std::vector<uint8_t> answer = ask(17);
        RecvPackage got(answer.data(), uint32_t(answer.size()), kEndianBig);
        // The answer carries the request's command plus 1000, here 17 and 1017, and its first
        // integer is the coins.
        EXPECT_EQ(got.GetCommand(), 1017);
        return int64_t(got.GetBuffer()->GetInt());
    };
    const int64_t before = coins();
    std::vector<uint8_t> reward = ask(35); // the daily gift
    ASSERT_EQ(RecvPackage(reward.data(), uint32_t(reward.size()), kEndianBig).GetStatus(), 0);
    const int64_t rewarded = coins();
    EXPECT_GT(rewarded, before);
    // The command's answer and a direct read must agree after the gift's commit.
    EXPECT_EQ(rewarded, myCoins());
    std::vector<uint8_t> failed = ask(9001);
    EXPECT_EQ(RecvPackage(failed.data(), uint32_t(failed.size()), kEndianBig).GetCommand(), 0) << "an error answer";
    // A leak of the failed command's write would show as 0 here.
    EXPECT_EQ(coins(), rewarded);
}

} // namespace
} // namespace kav::server::testing
