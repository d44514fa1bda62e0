// Password hashing, tokens and random picks through libsodium.
#include "server/accounts/Secrets.h"

#include "server/UsableCores.h"

#include <sodium.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <system_error>
#include <thread>

namespace kav::server {
namespace {

// A turn at the password hashes; callers beyond the number of cores wait in line.
class HashTurns {
public:
    HashTurns() : free_(usableCores()) {}
    void acquire() {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++free_;
        }
        released_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    unsigned free_;
};

class HashTurn {
public:
    HashTurn() { turns().acquire(); }
    ~HashTurn() { turns().release(); }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;

private:
    static HashTurns& turns() {
        static HashTurns shared;
        return shared;
    }
};

// Runs `job` on a thread of its own below the serving threads' priority and waits for it. A burst
// of logins then takes what the game's requests leave of the cores, not an equal share of them
// (on two cores, two hashes would halve the game server's thread). Starting a thread costs a
// tiny part of a hash, and leaves nothing running that a fork would lose.
void runBelowServing(const std::function<void()>& job) {
    constexpr int kHashNice = 10;
    std::thread worker;
    try {
        worker = std::thread([&job] {
            setpriority(PRIO_PROCESS, 0, kHashNice); // on Linux, this thread's own
            job();
        });
    } catch (const std::system_error&) {
        return job(); // no thread to be had: hash here
    }
    worker.join();
}

} // namespace

bool initSecrets() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password, size_t memoryBytes) {
    if (memoryBytes < crypto_pwhash_MEMLIMIT_MIN) memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    char out[crypto_pwhash_STRBYTES];
    bool made = false;
    HashTurn turn;
    runBelowServing([&] {
        made = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                 memoryBytes) == 0;
    });
    return made ? std::string(out) : std::string();
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    if (hash.empty()) return false;
    bool matches = false;
    HashTurn turn;
    runBelowServing([&] { matches = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
    return matches;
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
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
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
