// Secrets of the account server: slow salted password hashes, random session tokens and the hash
// under which a token is stored, and random picks for generated names. All randomness comes from
// libsodium's system generator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav::server {

// Initialises libsodium once; false when the system generator is unavailable.
bool initSecrets();

// A salted, memory-hard hash of `password` taking `memoryBytes` of memory while it is made; the
// cost is kept in the hash. Empty on allocation failure. Hashing and verifying wait their turn:
// at most one per usable core runs at once in the process, so that a burst of logins or
// registrations cannot take memory without bound, and below the priority of the threads that
// serve requests.
std::string hashPassword(std::string_view password, size_t memoryBytes);
// Whether `password` matches a hash made by hashPassword with any cost (constant time).
bool verifyPassword(const std::string& hash, std::string_view password);

// A fresh session token: 128 random bits as 32 lowercase hex digits.
std::string newSessionToken();
// The 32-byte BLAKE2b hash under which a token is kept in the database.
std::vector<uint8_t> tokenHash(std::string_view token);

// A uniformly random number in 0 .. bound-1 (bound > 0).
uint32_t randomBelow(uint32_t bound);
// `length` characters picked uniformly from `alphabet`.
std::string randomText(std::string_view alphabet, size_t length);

} // namespace kav::server
