// Schema steps in order. Never edit a step that has shipped: add a new one at the end of the list,
// so that every existing data folder is migrated the same way.
#include "server/storage/Schema.h"

#include "server/storage/Database.h"

#include <iterator>
#include <string>

namespace kav::server {
namespace {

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
};

int userVersion(Database& db) {
    Statement version = db.query("PRAGMA user_version");
    int value = version.step() ? int(version.columnInt(0)) : 0;
    version.run();
    return value;
}

} // namespace

int latestSchemaVersion() { return int(std::size(kSteps)); }

int migrateSchema(Database& db) {
    int version;
    {
        Transaction read(db);
        version = userVersion(db);
    }
    if (version > latestSchemaVersion())
        throw StorageError("database is newer than this server (schema " + std::to_string(version) + ")");
    for (int step = version; step < latestSchemaVersion(); ++step) {
        Transaction tx(db);
        db.execScript(kSteps[step]);
        // PRAGMA takes no bound parameters; the number comes from our own step count.
        db.execScript(("PRAGMA user_version=" + std::to_string(step + 1)).c_str());
        tx.commit();
    }
    return latestSchemaVersion();
}

} // namespace kav::server
