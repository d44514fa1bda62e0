// The database schema, created and brought up to date by the server itself at start.
#pragma once

namespace kav::server {

class Database;

// Applies every schema step newer than the file's version (PRAGMA user_version), each in its own
// transaction, so an old data folder is migrated in place and a new one is created whole.
// Returns the version reached. Throws StorageError on failure (the file keeps its last good version).
int migrateSchema(Database& db);

// The version migrateSchema brings a database to.
int latestSchemaVersion();

} // namespace kav::server
