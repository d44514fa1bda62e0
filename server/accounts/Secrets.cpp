// Password hashing, tokens and random picks through libsodium.
#include "server/accounts/Secrets.h"

#include "server/UsableCores.h"

#include <sodium.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <system_error>
#include <thread>

namespace kav::server {
namespace {

// Password hashes run on threads of their own, one per usable core, so that at most that many
// take their memory at once; callers wait in line. The threads run below the serving threads'
// priority: a burst of logins takes the cores the game's requests leave idle instead of an equal
// share of them (on two cores, two hashes would otherwise halve the game server's thread).
class HashWorkers {
public:
    // Never destroyed: its threads wait for work until the process ends.
    static HashWorkers& shared() {
        static HashWorkers* workers = new HashWorkers;
        return *workers;
    }

    // Runs `job` on one of the threads and returns once it has run.
    void run(const std::function<void()>& job) {
        if (started_ == 0) return job(); // no thread could be started: hash here
        Job mine{&job};
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.push_back(&mine);
        ready_.notify_one();
        finished_.wait(lock, [&mine] { return mine.done; });
    }

private:
    struct Job {
        const std::function<void()>* work;
        bool done = false;
    };

    HashWorkers() {
        for (unsigned i = 0; i < usableCores(); ++i) {
            try {
                std::thread([this] { serve(); }).detach();
                ++started_;
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void serve() {
        // On Linux the nice value is the calling thread's own.
        setpriority(PRIO_PROCESS, 0, kHashNice);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !waiting_.empty(); });
            Job* job = waiting_.front();
            waiting_.pop_front();
            lock.unlock();
            (*job->work)();
            lock.lock();
            job->done = true;
            finished_.notify_all();
        }
    }

    static constexpr int kHashNice = 10;
    std::mutex mutex_;
    std::condition_variable ready_, finished_;
    std::deque<Job*> waiting_;
    unsigned started_ = 0;
};

} // namespace

bool initSecrets() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password, size_t memoryBytes) {
    if (memoryBytes < crypto_pwhash_MEMLIMIT_MIN) memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    char out[crypto_pwhash_STRBYTES];
    bool made = false;
    HashWorkers::shared().run([&] {
        made = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                 memoryBytes) == 0;
    });
    return made ? std::string(out) : std::string();
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    if (hash.empty()) return false;
    bool matches = false;
    HashWorkers::shared().run(
        [&] { matches = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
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
