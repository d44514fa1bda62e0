// The weapon, soul-stone and pack commands over loopback HTTP with the client's packet code: the
// starting things, the upgrade's price and level rule (command 30 with a weapon id), stones set,
// taken out and combined, items used with their effects, and the session, ownership and money
// checks of each. Also: an upgraded or stoned weapon hits harder in the simulator.
#include "ServerTestSupport.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/characters/Progression.h"
#include "server/characters/Stamina.h"
#include "server/fight/FightSimulator.h"
#include "server/inventory/Inventory.h"
#include "server/storage/Database.h"
#include "server/weapons/WeaponStore.h"
#include "server/weapons/WeaponUpgrade.h"

#include <map>

namespace kav::server::testing {
namespace {

// Plays through the weapon, stone and item commands and checks both the answers and what they
// leave behind. The helpers of CharacterThings come in two kinds: weapons, stones, pack and status
// go through the game server, while character, stamina, exec and give open the servers' database
// file themselves to read a result or to set up a state that would take long to reach by play.
// Many tests ask for a list first and drop it, so that the starting things are in place before
// they act. The last part passes weapons to the fight simulator and checks what fighterFor builds
// from the stored ones.
struct ListedWeapon {
    int id = 0, level = 0, slot1 = 0, slot2 = 0;
    std::string name;
};

class CharacterThings : public ServerFixture {
protected:
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // Fits only commands whose answer is a bare status under the command's number plus 1000, such
    // as 30 and 1030. Error answers come as command 0 and would fail here, so tests that expect
    // one call send directly.
    int status(const Login& who, int command, std::vector<Field> more = {}) {
        auto answer = send(Target::Game, command, sessionFields(who, std::move(more)));
        EXPECT_EQ(answer->GetCommand(), command + 1000);
        EXPECT_EQ(answer->GetBuffer()->GetRemaining(), 0u) << "command " << command << " answers with its status alone";
        return answer->GetStatus();
    }
    std::vector<ListedWeapon> weapons(const Login& who) {
        auto answer = send(Target::Game, 11, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1011);
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        std::vector<ListedWeapon> out;
        const int count = in.GetInt();
        for (int i = 0; i < count; ++i) {
            ListedWeapon w;
            w.id = in.GetInt();
            w.name = in.GetString();
            w.level = in.GetChar();
            w.slot1 = in.GetChar();
            // The bytes after the slots are part of the layout and have to be read even though
            // they are expected to be 0; skipping one would shift each field of the next weapon.
            EXPECT_EQ(in.GetChar(), 0);
            w.slot2 = in.GetChar();
            for (int k = 0; k < 4; ++k) EXPECT_EQ(in.GetChar(), 0);
            out.push_back(w);
        }
        // Together these two checks pin the length of the answer: a field too few shows as a
        // failed read, a field too many as bytes left over.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return out;
    }
    // Answer 1016 or 1015 as item id → quantity.
    std::map<int, int> stones(const Login& who) {
        auto answer = send(Target::Game, 16, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        std::map<int, int> out;
        const int count = in.GetInt();
        for (int i = 0; i < count; ++i) {
            // The id needs its own statement. In an assignment the right side is evaluated first,
            // so `out[in.GetInt()] = in.GetInt()` would take the id for the quantity.
            const int id = in.GetInt();
            out[id] = in.GetInt();
        }
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return out;
    }
    std::map<int, int> pack(const Login& who) {
        auto answer = send(Target::Game, 15, sessionFields(who));
        EXPECT_EQ(answer->GetStatus(), 0);
        ReadBuffer& in = *answer->GetBuffer();
        std::map<int, int> out;
        // Narrower than the stone list: the count is one byte, and id and quantity are shorts
        // instead of ints. That is why large quantities have to be capped in this answer.
        const int count = in.GetChar();
        for (int i = 0; i < count; ++i) {
            const int id = in.GetShort();
            out[id] = in.GetShort();
        }
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0u);
        return out;
    }
    ListedWeapon weapon(const Login& who, int id) {
        for (const ListedWeapon& w : weapons(who))
            if (w.id == id) return w;
        // Records a failure without ending the test, so the caller goes on with a blank weapon of
        // level 0.
        ADD_FAILURE() << "no weapon " << id;
        return {};
    }
    // Reads the stored record, not an answer, so money and level are checked independently of what
    // the server says. A missing character fails the test and yields a default record.
    CharacterRecord character(const Login& who) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        std::optional<CharacterRecord> c = findCharacterByUserId(*db, who.qelId, config.serverId);
        EXPECT_TRUE(c.has_value());
        return c.value_or(CharacterRecord{});
    }
    // Runs SQL with bound numbers (?1, ?2, ...) against the servers' database.
    void exec(const std::string& sql, std::initializer_list<int64_t> values) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        Statement q = db->query(sql);
        // SQL parameters count from 1, so the first value goes to ?1 and the second to ?2.
        int index = 1;
        for (int64_t v : values) q.bind(index++, v);
        q.run();
        // The server works through a connection of its own and sees the change only once it is
        // committed. The helpers that only read need no commit.
        tx.commit();
    }
    // Sets the quantity and does not add to it: a player with one piece of item 6 has 5 after
    // give(who, 6, 5), not 6.
    void give(const Login& who, int itemId, int count) {
        exec(
            "INSERT INTO character_items (character_id, item_id, count) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (character_id, item_id) DO UPDATE SET count = excluded.count",
            {character(who).id, itemId, count});
    }
    int stamina(const Login& who) {
        // The id is fetched before the transaction below begins, because character() opens a
        // connection and a transaction of its own.
        const int64_t id = character(who).id;
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        return currentStamina(*db, id, now.load());
    }
};

// ---- Lists and the starting things -------------------------------------------------------------

TEST_F(CharacterThings, ANewCharacterFindsTwoWeaponsStonesAndItemsOnce) {
    Login me = player("Kit");
    std::vector<ListedWeapon> list = weapons(me);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[0].name, "Fork");
    EXPECT_EQ(list[0].level, 1);
    EXPECT_EQ(list[1].id, 2);
    EXPECT_EQ(stones(me), (std::map<int, int>{{41, 3}, {44, 1}, {54, 1}}));
    std::map<int, int> items = pack(me);
    // The pack covers the stones as well: 41, 44 and 54 appear here with the same quantities as in
    // the stone list.
    EXPECT_EQ(items, (std::map<int, int>{{1, 3}, {2, 1}, {4, 1}, {6, 1}, {41, 3}, {44, 1}, {54, 1}}));
    // Asking again gives nothing more.
    EXPECT_EQ(pack(me), items);
    EXPECT_EQ(weapons(me).size(), 2u);
}

TEST_F(CharacterThings, ThePackListsOnlyKnownItemsWithinItsFieldWidths) {
    Login me = player("Hoard");
    pack(me);
    give(me, 999, 4);     // not an item of the table
    give(me, 16, 100000); // more than a short shows
    std::map<int, int> items = pack(me);
    EXPECT_EQ(items.count(999), 0u);
    // 32767 is the largest value of a signed short; 100000 does not fit and is shown as that
    // maximum. Had the item been left out, the lookup would give 0 and fail too.
    EXPECT_EQ(items[16], 32767);
}

// ---- 30 upgrade --------------------------------------------------------------------------------

TEST_F(CharacterThings, AnUpgradeCostsCoinsAndRaisesTheLevelByExactlyOne) {
    Login me = player("Smith");
    weapons(me);
    const int64_t coins = character(me).coins;
    // The rows run in order and build on each other. `levelAfter` is the level of weapon 1 even
    // where the request names another weapon, and `spent` is the total since the start, not the
    // price of the row. A request names the level it wants, so sending "level 2" twice pays once:
    // the second time the weapon is at 2 already and the answer is 7.
    const struct {
        const char* what;
        int weaponId, newLevel, status, levelAfter;
        int64_t spent;
    } steps[] = {
        {"a level two ahead", 1, 3, 7, 1, 0},
        {"the same level", 1, 1, 7, 1, 0},
        {"the next level", 1, 2, 0, 2, weaponUpgradeCost(1)},
        {"the same request again", 1, 2, 7, 2, weaponUpgradeCost(1)},
        {"the next one after", 1, 3, 0, 3, weaponUpgradeCost(1) + weaponUpgradeCost(2)},
        {"a wrapped level byte", 1, -128, 7, 3, weaponUpgradeCost(1) + weaponUpgradeCost(2)},
        {"a weapon he does not own", 3, 2, 1, 3, weaponUpgradeCost(1) + weaponUpgradeCost(2)},
        {"a fight weapon id nobody owns", 29, 2, 1, 3, weaponUpgradeCost(1) + weaponUpgradeCost(2)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(status(me, 30, {i32(s.weaponId), chr(s.newLevel)}), s.status);
        EXPECT_EQ(weapon(me, 1).level, s.levelAfter);
        EXPECT_EQ(character(me).coins, coins - s.spent);
    }
}

TEST_F(CharacterThings, UpgradesStopAtTheMoneyTheFightersLevelAndTheTop) {
    Login me = player("Poor");
    weapons(me);
    const int64_t id = character(me).id;
    // One coin below the price is the closest case that must still be refused, and the balance has
    // to stay as it was.
    exec("UPDATE characters SET coins = ?2 WHERE id = ?1", {id, weaponUpgradeCost(1) - 1});
    EXPECT_EQ(status(me, 30, {i32(2), chr(2)}), 2);
    EXPECT_EQ(character(me).coins, weaponUpgradeCost(1) - 1);
    EXPECT_EQ(weapon(me, 2).level, 1);

    // With plenty of coins, the two refusals that follow cannot be due to money.
    exec("UPDATE characters SET coins = ?2 WHERE id = ?1", {id, 1'000'000});
    exec("UPDATE character_weapons SET level = ?2 WHERE character_id = ?1 AND weapon_id = 2", {id, 6});
    EXPECT_EQ(status(me, 30, {i32(2), chr(7)}), 5) << "six levels above a level-1 fighter";
    // The fighter is still at level 1, so the rule behind status 5 would apply here too. Getting 6
    // shows that the top level is checked before the fighter's level.
    exec("UPDATE character_weapons SET level = ?2 WHERE character_id = ?1 AND weapon_id = 2", {id, 100});
    EXPECT_EQ(status(me, 30, {i32(2), chr(101)}), 6);
    EXPECT_EQ(character(me).coins, 1'000'000);
}

// ---- Stones ------------------------------------------------------------------------------------

TEST_F(CharacterThings, StonesGoOnlyIntoFreeSlotsOfOwnedWeaponsAndComeBackOut) {
    Login me = player("Jewel");
    weapons(me);
    // The order of the rows matters, as each successful one changes the next. Putting fire into
    // slot 1 again gives 2, so an occupied slot is reported before the clash of kinds, which gives
    // 3 when the second fire stone goes for slot 2. The last row fails with 6 because his only
    // earth stone already sits in the fork.
    const struct {
        const char* what;
        int weaponId, stoneId, slot, status;
    } sets[] = {
        {"a weapon he does not own", 3, 41, 1, 4}, {"an item that is no stone", 1, 4, 1, 3},
        {"a stone he does not hold", 1, 47, 1, 6}, {"fire into slot 1", 1, 41, 1, 0},
        {"into the same slot again", 1, 41, 1, 2}, {"a second fire stone", 1, 41, 2, 3},
        {"earth into slot 2", 1, 54, 2, 0},        {"ice into the knife", 2, 44, 2, 0},
        {"a stone he set already", 2, 54, 1, 6},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(status(me, 31, {i32(s.weaponId), i32(s.stoneId), chr(s.slot)}), s.status);
    }
    ListedWeapon fork = weapon(me, 1);
    EXPECT_EQ(fork.slot1, 41);
    EXPECT_EQ(fork.slot2, 54);
    EXPECT_EQ(weapon(me, 2).slot2, 44);
    // Three fire stones less the one set leave 2. The single ice and earth stones are used up, and
    // a stone with no pieces left disappears from the list instead of showing 0.
    EXPECT_EQ(stones(me), (std::map<int, int>{{41, 2}}));

    // Out: only what the slot holds, once.
    EXPECT_EQ(status(me, 32, {i32(1), i32(41), chr(2)}), 2);
    // Taking out of a weapon he does not own gives the same 2 as a wrong slot, whereas setting a
    // stone into one gives 4.
    EXPECT_EQ(status(me, 32, {i32(3), i32(41), chr(1)}), 2);
    EXPECT_EQ(status(me, 32, {i32(1), i32(41), chr(1)}), 0);
    EXPECT_EQ(status(me, 32, {i32(1), i32(41), chr(1)}), 2);
    EXPECT_EQ(weapon(me, 1).slot1, 0);
    EXPECT_EQ(stones(me), (std::map<int, int>{{41, 3}}));

    // A slot that is neither 1 nor 2 is malformed.
    for (int slot : {0, 3, -1}) {
        // Sent directly because the expected answer is the error command 0, not 1031.
        auto answer = send(Target::Game, 31, sessionFields(me, {i32(1), i32(41), chr(slot)}));
        EXPECT_EQ(answer->GetCommand(), 0) << slot;
    }
}

TEST_F(CharacterThings, ThreeStonesCombineIntoTheNextGradeForCoins) {
    Login me = player("Alchemy");
    weapons(me);
    const int64_t coins = character(me).coins;
    EXPECT_EQ(status(me, 33, {i32(44)}), 2) << "one ice stone only";
    EXPECT_EQ(status(me, 33, {i32(4)}), 2) << "no stone at all";
    EXPECT_EQ(status(me, 33, {i32(41)}), 0);
    // The three pieces of 41 are gone and one 42 has taken their place; the other kinds are
    // untouched.
    EXPECT_EQ(stones(me), (std::map<int, int>{{42, 1}, {44, 1}, {54, 1}}));
    EXPECT_EQ(character(me).coins, coins - 50);
    EXPECT_EQ(status(me, 33, {i32(41)}), 2) << "the same request again";

    // Three pieces are enough for a combination, so the 3 that follows is not about the quantity.
    give(me, 43, 3);
    EXPECT_EQ(status(me, 33, {i32(43)}), 3);
    give(me, 45, 3);
    // Leaves him with enough stones but 99 coins, which is below the price for this stone. The
    // checks after the refusal make sure that neither stones nor coins were taken.
    exec("UPDATE characters SET coins = ?2 WHERE id = ?1", {character(me).id, 99});
    EXPECT_EQ(status(me, 33, {i32(45)}), 4);
    EXPECT_EQ(stones(me)[45], 3);
    EXPECT_EQ(character(me).coins, 99);
}

// ---- 41 use ------------------------------------------------------------------------------------

TEST_F(CharacterThings, UsingAnItemTakesOnePieceAndAppliesItsEffect) {
    Login me = player("Eater");
    pack(me);
    const int64_t coins = character(me).coins;
    EXPECT_EQ(status(me, 41, {i32(1)}), 2) << "bread while stamina is full";
    EXPECT_EQ(pack(me)[1], 3);

    EXPECT_EQ(status(me, 41, {i32(4)}), 0);
    EXPECT_EQ(character(me).coins, coins + 100);
    // Using the last piece removes the item from the list, so the test looks for the key and not
    // for a quantity of 0.
    EXPECT_EQ(pack(me).count(4), 0u);
    EXPECT_EQ(status(me, 41, {i32(4)}), 3) << "the pouch is gone";
    EXPECT_EQ(character(me).coins, coins + 100);

    EXPECT_EQ(status(me, 41, {i32(6)}), 0);
    CharacterRecord c = character(me);
    EXPECT_GT(c.level, 1) << "500 experience raise a new fighter";
    // The level gained through an item must bring the life of that level along, as the two are
    // stored separately.
    EXPECT_EQ(c.life, lifeForLevel(c.level));

    // Stamina is put at 10 with the current time as its last update, so no regrowth mixes in and
    // the 60 after the drink comes from the item's 50 points alone.
    exec(
        "INSERT INTO character_stamina (character_id, points, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT "
        "(character_id) DO UPDATE SET points = excluded.points, updated_at = excluded.updated_at",
        {c.id, 10, now.load()});
    EXPECT_EQ(status(me, 41, {i32(2)}), 0);
    EXPECT_EQ(stamina(me), 60);
    EXPECT_EQ(pack(me).count(2), 0u);

    const struct {
        const char* what;
        int itemId, status;
    } refusals[] = {
        {"a soul stone", 41, 2},
        {"a medal", 14, 2},
        {"an unknown id", 999, 2},
        {"a double-exp card", 7, 2},
    };
    // The medal and the card are handed out first because an item he lacks would be refused with
    // 3, as the used-up pouch was. The 2 therefore speaks of the item itself.
    give(me, 14, 1);
    give(me, 7, 1);
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(status(me, 41, {i32(r.itemId)}), r.status);
    }
    EXPECT_EQ(pack(me)[41], 3);
    EXPECT_EQ(pack(me)[7], 1);
}

TEST_F(CharacterThings, LevelsAndDailyLimitsHoldItemsBack) {
    Login me = player("Limits");
    pack(me);
    give(me, 5, 2);
    const int64_t coins = character(me).coins;
    EXPECT_EQ(status(me, 41, {i32(5)}), 4);
    // Only the level changes between the two attempts, so it alone accounts for the change from 4
    // to 0.
    exec("UPDATE characters SET level = ?2 WHERE id = ?1", {character(me).id, 10});
    EXPECT_EQ(status(me, 41, {i32(5)}), 0);
    EXPECT_EQ(character(me).coins, coins + 1000);

    // Of these 5 pieces three are used and the fourth attempt is refused without taking one, which
    // leaves 2.
    give(me, 6, 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(status(me, 41, {i32(6)}), 0) << i;
    EXPECT_EQ(status(me, 41, {i32(6)}), 5);
    EXPECT_EQ(pack(me)[6], 2);
    // A whole day in seconds reaches the next day whatever the hour the clock started at.
    now += 86400;
    EXPECT_EQ(status(me, 41, {i32(6)}), 0) << "a new day";
}

// ---- Sessions and fields -----------------------------------------------------------------------

TEST_F(CharacterThings, BadSessionsAndShortRequestsGetErrorAnswers) {
    Login me = player("Guard"), other = player("Watch");
    // The fields are spelled out in full, since sessionFields could not leave out the token or mix
    // two players. Status 2 stands for a bad session, status 1 for a request that ends too early.
    struct Case {
        const char* what;
        int command;
        std::vector<Field> fields;
        int status;
    } cases[] = {
        {"11 with a wrong token", 11, {str(me.qelId), str("nope")}, 2},
        {"15 with a wrong token", 15, {str(me.qelId), str("nope")}, 2},
        {"16 with another's id", 16, {str(other.qelId), str(me.token)}, 2},
        {"30 with a wrong token", 30, {str(me.qelId), str("nope"), i32(1), chr(2)}, 2},
        {"31 with a wrong token", 31, {str(me.qelId), str("nope"), i32(1), i32(41), chr(1)}, 2},
        {"41 with another's id", 41, {str(other.qelId), str(me.token), i32(4)}, 2},
        {"30 without the level", 30, {str(me.qelId), str(me.token), i32(1)}, 1},
        {"31 without the slot", 31, {str(me.qelId), str(me.token), i32(1), i32(41)}, 1},
        {"32 without the stone", 32, {str(me.qelId), str(me.token), i32(1)}, 1},
        {"33 without the stone", 33, {str(me.qelId), str(me.token)}, 1},
        {"41 without the item", 41, {str(me.qelId), str(me.token)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = send(Target::Game, c.command, c.fields);
        EXPECT_EQ(answer->GetCommand(), 0);
        EXPECT_EQ(answer->GetStatus(), c.status);
    }
    // Item 4 and weapon 1 are what the refused requests with id 41 and 30 were after; both must be
    // unchanged.
    EXPECT_EQ(pack(me)[4], 1);
    EXPECT_EQ(weapon(me, 1).level, 1);
}

// ---- Fights ------------------------------------------------------------------------------------

// The damage of the left side's first weapon blow that lands.
int64_t firstWeaponDamage(const FightOutcome& out) {
    // Writing `i + 1 < size` keeps the look at the next message inside the list and copes with an
    // empty one, where `size - 1` would wrap around.
    for (size_t i = 0; i + 1 < out.messages.size(); ++i) {
        const FightMessage& blow = out.messages[i];
        const FightMessage& hurt = out.messages[i + 1];
        // A blow counts only if the very next message is a hurt; one that is followed by anything
        // else is passed over.
        if (blow.kind == kFightWeaponAttack && blow.leftSide &&
            (hurt.kind == kFightHurt || hurt.kind == kFightCritHurt))
            return hurt.value;
    }
    return 0;
}

TEST(WeaponsInFights, LevelsAndStonesMakeTheWeaponsBlowsHeavier) {
    FighterSpec left;
    left.name = "L";
    left.life = 30000;
    left.attack = 200;
    left.weapons = {FightWeapon{1, 1, 0}};
    FighterSpec right = left;
    right.name = "R";
    right.weapons.clear();
    // All three fights use seed 7 and differ only in the left weapon. The changes add up: first
    // level 1 without a stone, then level 11, then level 11 with stone power 30.
    const int64_t plain = firstWeaponDamage(simulateFight(left, right, 7));
    left.weapons[0].level = 11;
    const int64_t upgraded = firstWeaponDamage(simulateFight(left, right, 7));
    left.weapons[0].stonePower = 30;
    const int64_t stoned = firstWeaponDamage(simulateFight(left, right, 7));
    // Guards the comparisons below: 0 would mean that no weapon blow landed at all.
    EXPECT_GT(plain, 0);
    EXPECT_GT(upgraded, plain);
    EXPECT_GT(stoned, upgraded);
}

TEST_F(CharacterThings, TheFighterCarriesItsWeaponsLevelsAndStones) {
    Login me = player("Armed");
    weapons(me);
    ASSERT_EQ(status(me, 30, {i32(1), chr(2)}), 0);
    ASSERT_EQ(status(me, 31, {i32(1), i32(54), chr(1)}), 0);
    auto db = Database::open(databasePath(dataDir.string()));
    Transaction tx(*db);
    std::optional<CharacterRecord> c = findCharacterByUserId(*db, me.qelId, config.serverId);
    ASSERT_TRUE(c);
    FighterSpec f = fighterFor(*db, *c);
    ASSERT_EQ(f.weapons.size(), 2u);
    EXPECT_EQ(f.weapons[0].id, 1);
    EXPECT_EQ(f.weapons[0].level, 2);
    // 16 is what the earth stone 54 contributes; the knife has no stone and stays at 0.
    EXPECT_EQ(f.weapons[0].stonePower, 16);
    EXPECT_EQ(f.weapons[1].stonePower, 0);
}

} // namespace
} // namespace kav::server::testing
