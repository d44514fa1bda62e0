// Name checks and generated names.
#include "server/characters/CharacterNames.h"

#include "server/accounts/Secrets.h"
#include "server/text/PlainText.h"

#include <cstdint>
#include <iterator>

namespace kav::server {
namespace {

// Trims and checks names typed by players, and builds random ones by joining a word from each of
// two lists. Typed names are measured in characters and generated ones cut by bytes, which agree
// only while the lists stay plain ASCII.
const char* const kFirst[] = {"Red",  "Jade", "Iron", "Wild", "Gold", "Blue",
                              "Dark", "Sly",  "Bold", "Old",  "Grey", "Ash"};
const char* const kSecond[] = {"Fox", "Ox", "Wolf", "Hawk", "Cat", "Yak", "Eel", "Owl", "Elk", "Boar", "Crow", "Ape"};

} // namespace

std::optional<std::string> cleanCharacterName(std::string_view raw) {
    size_t begin = raw.find_first_not_of(' ');
    // Nothing but spaces, or nothing at all, is a bad name; spaces inside a name are kept.
    if (begin == std::string_view::npos) return std::nullopt;
    size_t end = raw.find_last_not_of(' ');
    std::string_view name = raw.substr(begin, end - begin + 1);
    int count = plainTextCharacters(name);
    if (count < 1 || count > kMaxNameCharacters) return std::nullopt;
    return std::string(name);
}

std::string randomCharacterName(bool withNumber) {
    std::string name = kFirst[randomBelow(uint32_t(std::size(kFirst)))];
    name += kSecond[randomBelow(uint32_t(std::size(kSecond)))];
    // "GoldBoar" is cut to "GoldBo" before its two digits, while "RedOx" stays whole and ends up
    // seven long.
    if (withNumber) {
        // Longest pair is eight letters; keep the name within eight characters.
        name = name.substr(0, kMaxNameCharacters - 2) + randomText("0123456789", 2);
    }
    return name;
}

} // namespace kav::server
