// The window's title.
#include "desktop/window/WindowTitle.h"

#include "stage/services/KeyValueStore.h"

namespace kav::desktop {

std::string windowTitle(const std::string& characterName) {
    // Control characters in a name from the store would show as boxes or break the title line.
    std::string name;
    for (char c : characterName) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) name += c;
    }
    if (name.empty()) return kGameTitle;
    return name + " - " + kGameTitle;
}

std::string storedCharacterName() {
    // Written when the character is created (the entry flow's nickname key).
    return stage::KeyValueStore::instance().getString("userNickName", "");
}

} // namespace kav::desktop
