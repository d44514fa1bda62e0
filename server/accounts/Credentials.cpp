// Login name and password rules.
#include "server/accounts/Credentials.h"

#include "server/accounts/Secrets.h"

namespace kav::server {

// Checks chosen names and passwords by length and then by ASCII range, and draws generated ones
// that satisfy the same rules.
bool validUserName(std::string_view name) {
    if (name.size() < 4 || name.size() > 16) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool validPassword(std::string_view password) {
    if (password.size() < 6 || password.size() > 16) return false;
    for (char c : password) {
        // Bytes from 0x80 up fail either way: negative where char is signed, above 0x7E where it
        // is not.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

std::string generatedUserName() { return "kav" + randomText("0123456789", 7); }

std::string generatedPassword() { return randomText("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789", 10); }

} // namespace kav::server
