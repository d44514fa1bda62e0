// The remembered password of the account ("userpassword" in the key/value store), kept only in a
// sealed form under a key that does not lie beside it. When no sealing is available nothing is
// stored at all. Neither the password nor its sealed form is ever logged.
#pragma once
#include <optional>
#include <string>
#include <string_view>

class StoredPassword {
public:
    // The store key of the sealed password.
    static constexpr const char* kStoreKey = "userpassword";
    // The store key of the user name it belongs to.
    static constexpr const char* kUserNameKey = "username";

    // The sealed form of `password`; nothing when sealing is unavailable.
    static std::optional<std::string> protect(std::string_view password);
    // The password of a sealed form; nothing when it cannot be opened.
    static std::optional<std::string> unprotect(std::string_view sealed);

    // Stores `password` sealed; without sealing any stored password is removed instead and false
    // is returned.
    static bool save(std::string_view password);
    // Remembers an account: its user name and its sealed password in one write, so that a kill
    // never leaves one without the other. Without sealing the name is stored, any stored password
    // is removed, and false is returned.
    static bool rememberAccount(const std::string& userName, std::string_view password);
    // The stored password; nothing when none is stored or it cannot be opened.
    static std::optional<std::string> load();
    // Removes the stored password.
    static void forget();
};
