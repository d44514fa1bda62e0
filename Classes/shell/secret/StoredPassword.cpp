// The sealed password in the key/value store.
#include "shell/secret/StoredPassword.h"

#include "stage/crypto/SecretStore.h"
#include "stage/services/KeyValueStore.h"

// Keeps a password only in the form SecretStore seals. Saving goes through protect and loading
// through unprotect, and a missing store or a failed seal or open travels up as an empty optional.
std::optional<std::string> StoredPassword::protect(std::string_view password) {
    stage::SecretStore* store = stage::SecretStore::shared();
    if (!store) return std::nullopt;
    return store->seal(password);
}

std::optional<std::string> StoredPassword::unprotect(std::string_view sealed) {
    stage::SecretStore* store = stage::SecretStore::shared();
    if (!store || sealed.empty()) return std::nullopt;
    return store->open(sealed);
}

bool StoredPassword::save(std::string_view password) {
    std::optional<std::string> sealed = protect(password);
    if (!sealed) {
        // An older password must not outlive a failed save, or load would return one that is no
        // longer current.
        forget();
        return false;
    }
    stage::KeyValueStore::instance().setString(kStoreKey, *sealed);
    return true;
}

bool StoredPassword::rememberAccount(const std::string& userName, std::string_view password) {
    std::optional<std::string> sealed = protect(password);
    std::optional<stage::KeyValueStore::Value> stored;
    if (sealed) stored = std::move(*sealed);
    // An empty optional removes its key, so after a failed seal the old password goes in the same
    // write that stores the new name.
    stage::KeyValueStore::instance().apply({{kUserNameKey, userName}, {kStoreKey, std::move(stored)}});
    return stored.has_value();
}

std::optional<std::string> StoredPassword::load() {
    stage::KeyValueStore& kv = stage::KeyValueStore::instance();
    if (!kv.has(kStoreKey)) return std::nullopt;
    return unprotect(kv.getString(kStoreKey));
}

void StoredPassword::forget() {
    stage::KeyValueStore& kv = stage::KeyValueStore::instance();
    if (kv.has(kStoreKey)) kv.remove(kStoreKey);
}
