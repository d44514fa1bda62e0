// Sealing small secrets (the remembered password) so that what lies in the key/value store is
// useless without a key kept elsewhere: on the desktop a key file of its own readable only by the
// user, on the phone the host's key store. Neither form of a secret is ever logged here.
#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace stage {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The sealed form of `plain` as printable text; nothing when sealing is unavailable.
    virtual std::optional<std::string> seal(std::string_view plain) = 0;
    // The plain text of a sealed form; nothing when it was sealed under another key, altered, or
    // is not a sealed form at all.
    virtual std::optional<std::string> open(std::string_view sealed) = 0;

    // The store the game uses; null when none is installed (the game then keeps no secret).
    static SecretStore* shared();
    // Installs the store (null: none).
    static void setShared(std::shared_ptr<SecretStore> store);
};

// Authenticated encryption (XSalsa20-Poly1305) under a random 32-byte key kept in its own file.
// The key file is made on first use, mode 0600, in one step (a second process racing to make it
// uses the one that won); a key file of the wrong size is replaced. Sealed form:
// "sb1:" + base64(24-byte nonce + ciphertext with its 16-byte tag).
class KeyFileSecretStore final : public SecretStore {
public:
    explicit KeyFileSecretStore(std::string keyPath);
    ~KeyFileSecretStore() override;

    std::optional<std::string> seal(std::string_view plain) override;
    std::optional<std::string> open(std::string_view sealed) override;
    const std::string& keyPath() const { return keyPath_; }

private:
    bool haveKey();

    std::string keyPath_;
    std::mutex mutex_;
    bool loaded_ = false;
    std::array<unsigned char, 32> key_{};
};

// Printable text of any bytes (standard base64) and back; nothing when `text` is not base64.
std::string bytesToBase64(std::string_view bytes);
std::optional<std::string> base64ToBytes(std::string_view text);

} // namespace stage
