// Password hashing, tokens and random picks through libsodium.
#include "server/accounts/Secrets.h"

#include <sodium.h>

namespace kav::server {

bool initSecrets() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return std::string(out);
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newSessionToken() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    return std::string(hex);
}

std::vector<uint8_t> tokenHash(std::string_view token) {
    std::vector<uint8_t> out(crypto_generichash_BYTES);
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return out;
}

uint32_t randomBelow(uint32_t bound) { return randombytes_uniform(bound); }

std::string randomText(std::string_view alphabet, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += alphabet[randombytes_uniform(uint32_t(alphabet.size()))];
    return out;
}

} // namespace kav::server
