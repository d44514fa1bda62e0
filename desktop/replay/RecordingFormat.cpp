// Hexadecimal bodies and the password mask of a recording.
#include "desktop/replay/RecordingFormat.h"

#include <algorithm>

namespace kav::desktop {
namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<std::vector<uint8_t>> fromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "3a" gives 3 and 10, so 3 * 16 + 10 = 58.
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return out;
}

void SecretMask::add(const std::string& secret) {
    if (secret.size() < kShortest) return;
    if (secret.find_first_not_of(kPasswordStandIn) == std::string::npos) return;
    if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) secrets_.push_back(secret);
}

std::vector<uint8_t> SecretMask::apply(std::vector<uint8_t> bytes) const {
    for (const std::string& secret : secrets_) {
        auto at = bytes.begin();
        while ((at = std::search(at, bytes.end(), secret.begin(), secret.end())) != bytes.end()) {
            // Filling in place keeps the body's length, so the offsets of other fields stay valid.
            std::fill_n(at, secret.size(), static_cast<uint8_t>(kPasswordStandIn));
            at += static_cast<std::ptrdiff_t>(secret.size());
        }
    }
    return bytes;
}

} // namespace kav::desktop
