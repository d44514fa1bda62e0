// Schema steps in order. Never edit a step that has shipped: add a new one at the end of the list,
// so that every existing data folder is migrated the same way.
#include "server/storage/Schema.h"

#include "server/storage/Database.h"

#include <iterator>
#include <string>

namespace kav::server {
namespace {

// Brings a database up to the newest schema by running the SQL scripts it has not had yet, in
// array order. The database keeps the count of scripts already run in SQLite's user_version, and
// since the array counts from 0, that count is also the index of the next script. migrateSchema
// reads it through userVersion, compares it with latestSchemaVersion, and runs each remaining
// script in a transaction that also stores the new count. Later scripts build on the tables of
// earlier ones, as step 10 adds columns to the awards table of step 2, so position in the array
// carries meaning.
const char* const kSteps[] = {
    // 1: accounts, sessions, characters with their skills and weapons, recorded fights.
    R"sql(
    CREATE TABLE accounts (
        id            INTEGER PRIMARY KEY,
        user_id       TEXT NOT NULL UNIQUE,             -- public identifier, the client's qelId
        user_name     TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT NOT NULL,                    -- libsodium crypto_pwhash_str
        own_password  INTEGER NOT NULL DEFAULT 0,       -- the player chose name and password (ModifyNum)
        vip_level     INTEGER NOT NULL DEFAULT 0,
        channel       TEXT NOT NULL DEFAULT '',
        created_at    INTEGER NOT NULL
    );
    CREATE TABLE sessions (
        token_hash  BLOB PRIMARY KEY,                   -- hash of the token; the token itself is never stored
        account_id  INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        issued_at   INTEGER NOT NULL,
        expires_at  INTEGER NOT NULL
    );
    CREATE INDEX sessions_by_account ON sessions(account_id);
    CREATE TABLE characters (
        id          INTEGER PRIMARY KEY,
        account_id  INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
        server_id   INTEGER NOT NULL,
        name        TEXT NOT NULL COLLATE NOCASE,
        sex         INTEGER NOT NULL,
        head        INTEGER NOT NULL,
        level       INTEGER NOT NULL,
        experience  INTEGER NOT NULL,
        life        INTEGER NOT NULL,
        coins       INTEGER NOT NULL,                   -- first currency of the shops
        gold        INTEGER NOT NULL,                   -- second currency of the shops
        wins        INTEGER NOT NULL DEFAULT 0,
        fights      INTEGER NOT NULL DEFAULT 0,
        created_at  INTEGER NOT NULL,
        UNIQUE (account_id, server_id),
        UNIQUE (server_id, name)
    );
    CREATE TABLE character_skills (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        skill_id     INTEGER NOT NULL,
        level        INTEGER NOT NULL,
        PRIMARY KEY (character_id, skill_id)
    );
    CREATE TABLE character_weapons (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        weapon_id    INTEGER NOT NULL,
        level        INTEGER NOT NULL,
        PRIMARY KEY (character_id, weapon_id)
    );
    CREATE TABLE fights (
        id              INTEGER PRIMARY KEY,
        server_id       INTEGER NOT NULL,
        left_character  INTEGER NOT NULL,
        right_character INTEGER NOT NULL,
        left_won        INTEGER NOT NULL,
        script          BLOB NOT NULL,                  -- the fight script as sent, for replays
        created_at      INTEGER NOT NULL
    );
    CREATE INDEX fights_by_left ON fights(left_character);
    CREATE INDEX fights_by_right ON fights(right_character);
    )sql",
    // 2: the hub's news (notices, broadcast lines, tournament champions), the awards that wait on
    // the podium, and the daily reward's record per character.
    R"sql(
    CREATE TABLE notices (
        id         INTEGER PRIMARY KEY,
        server_id  INTEGER,                              -- NULL: every game server
        text       TEXT NOT NULL,
        posted_at  INTEGER NOT NULL,
        expires_at INTEGER                               -- NULL: until a newer notice is posted
    );
    CREATE TABLE broadcasts (
        id         INTEGER PRIMARY KEY,
        server_id  INTEGER NOT NULL,
        line       TEXT NOT NULL,
        posted_at  INTEGER NOT NULL
    );
    CREATE INDEX broadcasts_by_time ON broadcasts(server_id, posted_at);
    CREATE INDEX fights_by_time ON fights(server_id, created_at);      -- the broadcast's fight results
    CREATE TABLE tournament_champions (
        id           INTEGER PRIMARY KEY,
        server_id    INTEGER NOT NULL,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        won_at       INTEGER NOT NULL
    );
    CREATE TABLE awards (
        id           INTEGER PRIMARY KEY,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        kind         INTEGER NOT NULL,                  -- the podium's title is text 204 + kind
        text         TEXT NOT NULL,
        extra        TEXT NOT NULL DEFAULT '',
        created_at   INTEGER NOT NULL,
        claimed_at   INTEGER                            -- NULL while it waits
    );
    CREATE INDEX awards_waiting ON awards(character_id, claimed_at);
    CREATE TABLE daily_rewards (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        last_day     INTEGER NOT NULL,                  -- days since the epoch (UTC) of the last claim
        streak       INTEGER NOT NULL                   -- consecutive days claimed, up to that day
    );
    INSERT INTO notices (server_id, text, posted_at, expires_at) VALUES (NULL,
        'Welcome to the village, hero!' || char(10) || char(10) ||
        'Challenge other players in the Arena, climb the hero tower and beat the bosses of the five ' ||
        'places to grow stronger. Every fight brings experience and money.' || char(10) || char(10) ||
        'Come back every day: the daily reward grows for five days in a row. Press the reward button ' ||
        'below to claim today''s gift.' || char(10) || char(10) ||
        'Have fun, and be kind to other players!',
        0, NULL);
    )sql",
    // 3: the challenge: computer fighters that fill a new server's lists, stamina, the day's
    // challenge count, rewards that wait for the settlement's claim, and friend requests.
    R"sql(
    CREATE TABLE computer_characters (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE
    );
    CREATE TABLE character_stamina (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        points       INTEGER NOT NULL,                  -- stamina at updated_at
        updated_at   INTEGER NOT NULL                   -- it grows back from this time on
    );
    CREATE TABLE challenge_days (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC)
        count        INTEGER NOT NULL,
        PRIMARY KEY (character_id, day)
    );
    CREATE TABLE fight_rewards (
        id           INTEGER PRIMARY KEY,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        kind         INTEGER NOT NULL,                  -- the claim's byte: 0 boss fights, 1 the others
        fight_id     INTEGER,
        coins        INTEGER NOT NULL,                  -- 0 after a lost fight
        created_at   INTEGER NOT NULL,
        claimed_at   INTEGER                            -- NULL while it waits
    );
    CREATE INDEX fight_rewards_waiting ON fight_rewards(character_id, kind, claimed_at);
    CREATE TABLE friend_requests (
        id             INTEGER PRIMARY KEY,
        from_character INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        to_character   INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        created_at     INTEGER NOT NULL,
        UNIQUE (from_character, to_character)
    );
    CREATE INDEX friend_requests_to ON friend_requests(to_character);
    )sql",
    // 4: the pack: pieces of items owned per character (the shops, rewards and the lottery add to it).
    R"sql(
    CREATE TABLE character_items (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        item_id      INTEGER NOT NULL,
        count        INTEGER NOT NULL CHECK (count > 0),
        PRIMARY KEY (character_id, item_id)
    );
    )sql",
    // 5: each player's record against the bosses: fights today (for the day's allowance) and wins.
    R"sql(
    CREATE TABLE boss_records (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        boss_id      TEXT NOT NULL,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC) of fights_today
        fights_today INTEGER NOT NULL,
        wins         INTEGER NOT NULL,
        PRIMARY KEY (character_id, boss_id)
    );
    )sql",
    // 6: trade: equipment pieces (in storage, worn, or on sale in the owner's personal shop), the
    // sizes of storage and shop, the shop's sales record, and the item shop's purchases per day.
    R"sql(
    CREATE TABLE equipment_pieces (
        id           INTEGER PRIMARY KEY,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        model_id     INTEGER NOT NULL,
        durability   INTEGER NOT NULL CHECK (durability >= 0),
        place        INTEGER NOT NULL,                  -- 0 storage, 1 worn, 2 on sale
        worn_slot    INTEGER,                           -- the slot while worn, else NULL
        price        INTEGER NOT NULL DEFAULT 0,        -- the asked price while on sale
        placed_at    INTEGER NOT NULL                   -- order within the place
    );
    CREATE INDEX equipment_pieces_place ON equipment_pieces(character_id, place);
    CREATE UNIQUE INDEX equipment_pieces_worn ON equipment_pieces(character_id, worn_slot);
    CREATE TABLE trade_capacities (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        storage      INTEGER NOT NULL,
        stall        INTEGER NOT NULL
    );
    CREATE TABLE stall_records (
        id           INTEGER PRIMARY KEY,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        kind         INTEGER NOT NULL,                  -- 1 sold, 2 bought
        text         TEXT NOT NULL,
        created_at   INTEGER NOT NULL
    );
    CREATE INDEX stall_records_owner ON stall_records(character_id, id);
    CREATE TABLE item_shop_days (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        item_id      INTEGER NOT NULL,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC)
        count        INTEGER NOT NULL,
        PRIMARY KEY (character_id, item_id, day)
    );
    )sql",
    // 7: soul stones set into weapons, the starting things handed out once per character, and how
    // often an item with a daily limit was used on a day.
    R"sql(
    CREATE TABLE weapon_stones (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        weapon_id    INTEGER NOT NULL,
        slot         INTEGER NOT NULL CHECK (slot IN (1, 2)),
        item_id      INTEGER NOT NULL,
        PRIMARY KEY (character_id, weapon_id, slot)
    );
    CREATE TABLE starter_kits (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        given_at     INTEGER NOT NULL
    );
    CREATE TABLE item_use_days (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        item_id      INTEGER NOT NULL,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC)
        count        INTEGER NOT NULL,
        PRIMARY KEY (character_id, item_id, day)
    );
    )sql",
    // 8: friends and the friend fights of the day, mentors and their students, mail and
    // suggestions, and the support server's chat rooms with their members, messages and kicks.
    R"sql(
    CREATE TABLE friendships (                          -- one row per direction
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        friend_id    INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        created_at   INTEGER NOT NULL,
        PRIMARY KEY (character_id, friend_id)
    );
    CREATE TABLE friend_fights (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        friend_id    INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC)
        PRIMARY KEY (character_id, friend_id, day)
    );
    CREATE TABLE mentor_links (
        student_id   INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        mentor_id    INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        created_at   INTEGER NOT NULL
    );
    CREATE INDEX mentor_links_by_mentor ON mentor_links(mentor_id);
    CREATE TABLE mail (
        id             INTEGER PRIMARY KEY,
        to_character   INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        from_character INTEGER REFERENCES characters(id) ON DELETE SET NULL, -- NULL: from the game
        head           TEXT NOT NULL,                   -- plain text, never markup
        body           TEXT NOT NULL,
        tail           TEXT NOT NULL,
        created_at     INTEGER NOT NULL
    );
    CREATE INDEX mail_by_recipient ON mail(to_character, id);
    CREATE TABLE suggestions (
        id           INTEGER PRIMARY KEY,
        character_id INTEGER REFERENCES characters(id) ON DELETE SET NULL,
        text         TEXT NOT NULL,                     -- plain text; any operator view escapes it
        created_at   INTEGER NOT NULL
    );
    CREATE TABLE chat_rooms (
        id              INTEGER PRIMARY KEY,
        name            TEXT NOT NULL,
        capacity        INTEGER NOT NULL,
        owner_character INTEGER REFERENCES characters(id) ON DELETE SET NULL,
        owner_seen_at   INTEGER NOT NULL DEFAULT 0      -- the owner's last poll in the room
    );
    INSERT INTO chat_rooms (id, name, capacity) VALUES
        (1, 'Village Square', 30), (2, 'Bamboo Grove', 30), (3, 'Tea House', 20),
        (4, 'Training Yard', 20), (5, 'Quiet Pavilion', 10);
    CREATE TABLE chat_members (                         -- a player is in one room at most
        character_id    INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        room_id         INTEGER NOT NULL REFERENCES chat_rooms(id) ON DELETE CASCADE,
        joined_at       INTEGER NOT NULL,
        last_poll_at    INTEGER NOT NULL,
        last_message_id INTEGER NOT NULL,               -- the newest message already delivered
        kicked          INTEGER NOT NULL DEFAULT 0      -- sent out: told on the next poll, then gone
    );
    CREATE INDEX chat_members_by_room ON chat_members(room_id);
    CREATE TABLE chat_messages (
        id               INTEGER PRIMARY KEY,
        room_id          INTEGER NOT NULL REFERENCES chat_rooms(id) ON DELETE CASCADE,
        channel          INTEGER NOT NULL,              -- 0 news, 1 the room, 2 private
        sender_character INTEGER REFERENCES characters(id) ON DELETE CASCADE, -- NULL: the room itself
        target_character INTEGER REFERENCES characters(id) ON DELETE CASCADE, -- private messages only
        text             TEXT NOT NULL,                 -- plain text, never interpreted
        created_at       INTEGER NOT NULL
    );
    CREATE INDEX chat_messages_by_room ON chat_messages(room_id, id);
    CREATE TABLE chat_speech (                          -- when each player last spoke (rate limit)
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        spoke_at     INTEGER NOT NULL,
        burst        INTEGER NOT NULL                   -- messages within the current window
    );
    CREATE TABLE chat_bans (                            -- a kicked player stays out for a while
        room_id      INTEGER NOT NULL REFERENCES chat_rooms(id) ON DELETE CASCADE,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        until        INTEGER NOT NULL,
        PRIMARY KEY (room_id, character_id)
    );
    )sql",
    // 9: factions, their members (a character in at most one) and the applications to join them.
    R"sql(
    CREATE TABLE factions (
        id               INTEGER PRIMARY KEY AUTOINCREMENT, -- the public number; never given out twice
        server_id        INTEGER NOT NULL,
        name             TEXT NOT NULL COLLATE NOCASE,
        leader_character INTEGER NOT NULL UNIQUE REFERENCES characters(id) ON DELETE CASCADE,
        notice           TEXT NOT NULL DEFAULT '',
        created_at       INTEGER NOT NULL,
        UNIQUE (server_id, name)
    );
    CREATE TABLE faction_members (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        faction_id   INTEGER NOT NULL REFERENCES factions(id) ON DELETE CASCADE,
        joined_at    INTEGER NOT NULL
    );
    CREATE INDEX faction_members_by_faction ON faction_members(faction_id, joined_at);
    CREATE TABLE faction_applications (
        faction_id   INTEGER NOT NULL REFERENCES factions(id) ON DELETE CASCADE,
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        applied_at   INTEGER NOT NULL,
        PRIMARY KEY (faction_id, character_id)
    );
    CREATE INDEX faction_applications_by_character ON faction_applications(character_id);
    )sql",
    // 10: the contests: the journal of each character (its fight entries point at the recorded
    // fight), what an award on the podium pays, each character's climbs of the hero towers, the
    // hills with their kings and the day's hill challenges of each character, and the martial
    // tournaments with their fighters and the bouts of each stage.
    R"sql(
    CREATE TABLE journal_entries (
        id           INTEGER PRIMARY KEY,               -- the entry id the client sends back
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        kind         INTEGER NOT NULL,                  -- the title is text 185 + kind
        text         TEXT NOT NULL,
        fight_id     INTEGER REFERENCES fights(id),     -- the fight a replay plays; NULL for others
        created_at   INTEGER NOT NULL
    );
    CREATE INDEX journal_by_character ON journal_entries(character_id, id);
    ALTER TABLE awards ADD COLUMN coins INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE awards ADD COLUMN gold INTEGER NOT NULL DEFAULT 0;
    CREATE TABLE tower_climbs (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        tower_id     INTEGER NOT NULL,
        climbing     INTEGER NOT NULL,                  -- 1 while a climb runs
        floor        INTEGER NOT NULL,                  -- the floor to fight next (1-based)
        reward_coins INTEGER NOT NULL,                  -- what the climb has earned so far
        reward_gold  INTEGER NOT NULL,
        best_floor   INTEGER NOT NULL,                  -- the highest floor ever beaten
        PRIMARY KEY (character_id, tower_id)
    );
    CREATE TABLE hills (
        server_id      INTEGER NOT NULL,
        hill_id        INTEGER NOT NULL,
        king_character INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        king_since     INTEGER NOT NULL,                -- a new king is protected for a while
        collected_at   INTEGER NOT NULL,                -- the yield grows from this time on
        PRIMARY KEY (server_id, hill_id)
    );
    CREATE TABLE hill_tries (
        character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        day          INTEGER NOT NULL,                  -- days since the epoch (UTC)
        count        INTEGER NOT NULL,
        PRIMARY KEY (character_id, day)
    );
    CREATE TABLE tournaments (
        id             INTEGER PRIMARY KEY,
        server_id      INTEGER NOT NULL,
        cycle_start    INTEGER NOT NULL,                -- which cycle of the schedule
        resolved_state INTEGER NOT NULL DEFAULT 0,      -- 1 once the field is drawn, then each stage fought
        UNIQUE (server_id, cycle_start)
    );
    CREATE TABLE tournament_entries (
        tournament_id INTEGER NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
        character_id  INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        slot          INTEGER,                          -- place in the draw; NULL before it
        out_in_state  INTEGER,                          -- the stage he lost in; NULL while still in
        signed_at     INTEGER NOT NULL,
        PRIMARY KEY (tournament_id, character_id)
    );
    CREATE TABLE tournament_bouts (
        tournament_id INTEGER NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
        state         INTEGER NOT NULL,
        first_slot    INTEGER NOT NULL,                 -- the pair's upper place in the draw
        winner        INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
        fight_id      INTEGER NOT NULL REFERENCES fights(id),
        PRIMARY KEY (tournament_id, state, first_slot)
    );
    )sql",
    // 11: the rankings' orders, the experience students earn for their mentor, and where each
    // player was last seen for the nearby list.
    R"sql(
    CREATE INDEX characters_by_level ON characters(server_id, level DESC, experience DESC, id);
    CREATE INDEX characters_by_wins ON characters(server_id, wins DESC, fights, id);
    ALTER TABLE mentor_links ADD COLUMN earned INTEGER NOT NULL DEFAULT 0; -- not collected yet
    CREATE TABLE character_places (
        character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
        server_id    INTEGER NOT NULL,
        latitude     REAL NOT NULL,                     -- degrees
        longitude    REAL NOT NULL,
        seen_at      INTEGER NOT NULL
    );
    CREATE INDEX character_places_by_place ON character_places(server_id, latitude, longitude);
    )sql",
    // 12: every character's head is the one of its sex (computer fighters had any head of it),
    // so that lists and the role sheet show one face.
    R"sql(
    UPDATE characters SET head = CASE WHEN sex = 2 THEN 12 ELSE 0 END;
    )sql",
};

// The number lives in the database file itself, so it travels with a copied data folder and rolls
// back with a transaction like the tables do. SQLite starts a new database at 0, which here means
// that no step has run. Call it only with a transaction of this database open on the calling
// thread, because query() is valid only inside one and reads on that transaction's connection.
int userVersion(Database& db) {
    Statement version = db.query("PRAGMA user_version");
    // The column may only be read while step() has a row, hence the test before columnInt; if
    // there were no row, the result would be 0 and the database would count as new. The narrowing
    // to int loses nothing, because SQLite stores user_version as a signed 32-bit number.
    int value = version.step() ? int(version.columnInt(0)) : 0;
    // The number has to be copied out before this line, since columnInt reads the current row and
    // this moves the statement past it. The step above stopped on the row and did not reach the
    // end, and in SQLite a statement left on a row stays active and holds its read open on the
    // connection. Finishing it here also meets the rule of query() that one statement is done with
    // before the same SQL is taken again.
    version.run();
    return value;
}

} // namespace

// The array has no written size, so the count follows from its entries, and adding a step at the
// end raises the version without another edit. It is 12 now. Each entry needs its comma: C++ joins
// neighbouring string literals, so a missing one would merge two steps into one and lower the
// count by one. Removing a step lowers it too, and databases already at the old number would then
// be refused as too new. The cast to int keeps the comparisons with the stored version signed on
// both sides.
int latestSchemaVersion() { return int(std::size(kSteps)); }

// Call it with no transaction of this database open on the thread: it opens its own, and a
// Transaction inside another throws StorageError. Calling it again on a current database changes
// nothing, since the loop then has no step to run. When a step throws, the steps before it stay
// committed and the stored number names the last of them, so the next call goes on from the failed
// step. For example, a failure in step 7 on a new database leaves it at version 6.
int migrateSchema(Database& db) {
    // Declared outside the block below because the number is needed after the transaction that
    // reads it has ended. It needs no starting value: the block either assigns it or leaves the
    // function by an exception, so it is never read unset.
    int version;
    {
        // query() needs an open transaction, and this one takes the writer, the same connection
        // the steps run on. It is never committed, so its destructor rolls it back, which loses
        // nothing because only a number was read. The enclosing braces matter: they end it before
        // the loop. If it were still open there, the first step's Transaction would count as
        // nested on the same thread and throw StorageError.
        Transaction read(db);
        version = userVersion(db);
    }
    // A number above the count means that the file has had steps this program does not know, so
    // its tables may differ from what the statements here expect. With 12 steps, a file at 13 is
    // refused and one at 12 passes. The check comes before the loop because the loop would simply
    // not run for such a file, and the function would then return 12 as if the schema matched.
    // Nothing has been written at this point, so the refused file keeps its contents.
    if (version > latestSchemaVersion())
        throw StorageError("database is newer than this server (schema " + std::to_string(version) + ")");
    // The counter is an array index, one less than the number of the step it runs, so starting at
    // the stored version starts at the first step not yet applied. A new database at 0 runs
    // indexes 0 to 11, which are steps 1 to 12. One at version 10 runs index 10 (step 11) and
    // index 11 (step 12), then stops. One at version 12 runs none.
    for (int step = version; step < latestSchemaVersion(); ++step) {
        // One transaction per step keeps finished steps when a later one fails. SQLite's CREATE
        // and ALTER take part in transactions just as INSERT and UPDATE do, so if an exception
        // leaves the loop body, the destructor rolls back the whole step, including tables already
        // created by the first half of its script. The object ends with each pass of the loop,
        // which gives the writer back before the next pass opens a new transaction.
        Transaction tx(db);
        db.execScript(kSteps[step]);
        // PRAGMA takes no bound parameters; the number comes from our own step count.
        db.execScript(("PRAGMA user_version=" + std::to_string(step + 1)).c_str());
        // Script and number become durable together here. If they were committed apart, a stop
        // between them could leave the tables of step 5 in place with the number still at 4, and
        // the next start would run step 5 again and fail on a table that exists. Without this call
        // the destructor would undo the step. A failing commit throws StorageError, which ends the
        // migration with the earlier steps kept.
        tx.commit();
    }
    // Reached only when the loop had nothing to do or every remaining step was committed, since
    // failures leave by exception. The value therefore equals the number now stored in the
    // database. It does not tell the caller whether any step ran.
    return latestSchemaVersion();
}

} // namespace kav::server
