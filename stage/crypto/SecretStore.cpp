// Sealing secrets with libsodium under a key file; the library is opened on first use.
#include "stage/crypto/SecretStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "stage/base/Log.h"
#include "stage/crypto/SodiumLibrary.h"
#include "stage/services/AtomicFile.h"
#include "stage/services/ReadFile.h"

namespace stage {
namespace {

// Marks the format of sealed text; open() turns away text without it before decoding anything.
constexpr std::string_view kSealedPrefix = "sb1:";
// The key arrays below are written with a literal 32, so the build stops if the library's key size
// differs.
static_assert(crypto_secretbox_KEYBYTES == 32);

// Guards the pointer below, not the work of the store it points to.
std::mutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;

// The library's functions once it is open and initialised; null when it cannot be had.
const SodiumLibrary* sodium() { return sodiumLibrary(); }

// A write may take fewer bytes than asked, so it goes on from where the last one stopped; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Syncing the folder makes a newly linked name last through a crash, which syncing the file alone
// does not promise. Best effort: a failure is not reported.
void syncFolder(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Makes the key file in one step: a private temp file is written and synced, then linked to the
// key's name, which fails if another process made the key first. False when it could not be made
// and none exists.
bool createKeyFile(const std::string& path, const std::array<unsigned char, 32>& key) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string temp = path + ".new." + std::to_string(::getpid());
    // The mode is 0600 from creation, so the key bytes are at no moment readable by other users.
    // O_EXCL refuses a temp file that already exists.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Synced before it is linked, so the key's name never stands for a half-written file.
    bool written = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    // Must come before the unlink, which may change errno.
    bool raced = written && !linked && errno == EEXIST;
    ::unlink(temp.c_str());
    if (linked) syncFolder(path);
    // After a lost race the file holds the other process's key, not `key`: the caller has to read
    // it back.
    return linked || raced;
}

} // namespace

// The pointer shares no ownership: it is good only while something else keeps the store alive.
SecretStore* SecretStore::shared() {
    std::lock_guard lock(g_sharedMutex);
    return g_shared.get();
}

// If this drops the last owner of the old store, its destructor runs under the lock, so it must
// not call shared().
void SecretStore::setShared(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(g_sharedMutex);
    g_shared = std::move(store);
}

// ---- Key file --------------------------------------------------------------------------------

KeyFileSecretStore::KeyFileSecretStore(std::string keyPath) : keyPath_(std::move(keyPath)) {}

KeyFileSecretStore::~KeyFileSecretStore() {
    // A key is only ever loaded through the library, so it is open when there is one to wipe.
    if (loaded_) sodium()->sodium_memzero(key_.data(), key_.size());
}

// Called with mutex_ held. The key in use is always one read from the file, never the bytes just
// generated, so processes racing to make the file end up with the same key.
bool KeyFileSecretStore::haveKey() {
    if (loaded_) return true;
    const SodiumLibrary* lib = sodium();
    if (!lib || keyPath_.empty()) return false;
    // Two passes: with no file, the first makes one and the second reads it back and loads it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat info {};
        if (::stat(keyPath_.c_str(), &info) == 0) {
            std::optional<std::string> bytes = readWholeFile(keyPath_);
            if (bytes && bytes->size() == key_.size()) {
                // Only the user may read the key.
                if ((info.st_mode & 077) != 0) ::chmod(keyPath_.c_str(), 0600);
                std::memcpy(key_.data(), bytes->data(), key_.size());
                // The string's own copy of the key is wiped before its memory is released.
                lib->sodium_memzero(bytes->data(), bytes->size());
                loaded_ = true;
                return true;
            }
            if (bytes) lib->sodium_memzero(bytes->data(), bytes->size());
            // A damaged key opens nothing sealed under it; a fresh one lets secrets be kept again.
            logError("secret store: the key file is damaged and is replaced");
            std::array<unsigned char, 32> fresh{};
            lib->randombytes_buf(fresh.data(), fresh.size());
            bool replaced = replaceFileAtomically(
                keyPath_, std::string_view(reinterpret_cast<const char*>(fresh.data()), fresh.size()));
            lib->sodium_memzero(fresh.data(), fresh.size());
            if (!replaced) return false;
            continue;
        }
        std::array<unsigned char, 32> fresh{};
        lib->randombytes_buf(fresh.data(), fresh.size());
        bool made = createKeyFile(keyPath_, fresh);
        // Wiped whether or not the file was made; the next pass takes the key from the file.
        lib->sodium_memzero(fresh.data(), fresh.size());
        if (!made) {
            logError("secret store: cannot make the key file");
            return false;
        }
    }
    // False here: neither pass loaded a key, as when the file was replaced on the second.
    return loaded_;
}

// The box is nonce, authentication tag, then ciphertext. A 5-byte secret gives 24 + 16 + 5 = 45
// bytes, 60 characters of Base64, 64 with the prefix.
std::optional<std::string> KeyFileSecretStore::seal(std::string_view plain) {
    std::lock_guard lock(mutex_);
    if (!haveKey()) return std::nullopt;
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    const SodiumLibrary* lib = sodium(); // open: the key was loaded through it
    // A nonce must not repeat under one key; 24 random bytes make that negligible. It is no
    // secret, so it travels in front of the ciphertext.
    lib->randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    if (lib->crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                                   reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), out,
                                   key_.data()) != 0) {
        return std::nullopt;
    }
    return std::string(kSealedPrefix) + bytesToBase64(box);
}

std::optional<std::string> KeyFileSecretStore::open(std::string_view sealed) {
    if (sealed.substr(0, kSealedPrefix.size()) != kSealedPrefix) return std::nullopt;
    std::optional<std::string> box = base64ToBytes(sealed.substr(kSealedPrefix.size()));
    // Keeps the subtractions below from wrapping around. A box of exactly 40 bytes is a sealed
    // empty string.
    if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    // Locked only now, since the checks and decoding above don't touch the key.
    std::lock_guard lock(mutex_);
    if (!haveKey()) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(box->data());
    size_t cipherSize = box->size() - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked as well, so a box that was altered or sealed under another key yields
    // nothing.
    if (sodium()->crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                             in + crypto_secretbox_NONCEBYTES, cipherSize, in, key_.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

// ---- Base64 ----------------------------------------------------------------------------------

std::string bytesToBase64(std::string_view bytes) {
    const SodiumLibrary* lib = sodium();
    if (!lib) return {};
    // The length includes a terminating zero, cut off below: 3 bytes need 5 characters here and
    // leave 4.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    lib->sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> base64ToBytes(std::string_view text) {
    const SodiumLibrary* lib = sodium();
    if (!lib) return std::nullopt;
    // Four characters make at most three bytes; the extra 3 cover an incomplete last group.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at a foreign character without failing, so the end
    // is compared too: trailing text is refused.
    if (lib->sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                               nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

} // namespace stage
