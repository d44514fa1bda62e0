// Name checks and generated names.
#include "server/characters/CharacterNames.h"

#include "server/accounts/Secrets.h"

#include <cstdint>
#include <iterator>

namespace kav::server {
namespace {

// Counts the code points of valid UTF-8 text without control characters; -1 when it is not.
int countCharacters(std::string_view text) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto b = uint8_t(text[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return -1;
        }
        if (i + len > text.size()) return -1;
        for (size_t k = 1; k < len; ++k) {
            auto c = uint8_t(text[i + k]);
            if ((c & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1; // overlong, surrogate
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return -1;  // control, separators
        i += len;
        ++count;
    }
    return count;
}

const char* const kFirst[] = {"Red", "Jade", "Iron", "Wild", "Gold", "Blue", "Dark", "Sly", "Bold", "Old", "Grey", "Ash"};
const char* const kSecond[] = {"Fox", "Ox", "Wolf", "Hawk", "Cat", "Yak", "Eel", "Owl", "Elk", "Boar", "Crow", "Ape"};

} // namespace

int plainTextCharacters(std::string_view text) { return countCharacters(text); }

std::optional<std::string> cleanCharacterName(std::string_view raw) {
    size_t begin = raw.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    size_t end = raw.find_last_not_of(' ');
    std::string_view name = raw.substr(begin, end - begin + 1);
    int count = countCharacters(name);
    if (count < 1 || count > kMaxNameCharacters) return std::nullopt;
    return std::string(name);
}

std::string randomCharacterName(bool withNumber) {
    std::string name = kFirst[randomBelow(uint32_t(std::size(kFirst)))];
    name += kSecond[randomBelow(uint32_t(std::size(kSecond)))];
    if (withNumber) {
        // Longest pair is eight letters; keep the name within eight characters.
        name = name.substr(0, kMaxNameCharacters - 2) + randomText("0123456789", 2);
    }
    return name;
}

} // namespace kav::server
