// Any bytes as the texts of the host's location notification, as they cross from the host: taken
// as UTF-8 and as UTF-16 code units (lone surrogates included), converted the way the host glue
// converts them, posted from the host side and delivered on the next frame. What reaches the game
// is always valid UTF-8, and the other two notifications are harmless at any moment.
#include "data/GameData.h"
#include "stage/phone/Utf16.h"
#include "shell/Singleton.h"
#include "shell/bridge/HostNotifications.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// True when `text` is well-formed UTF-8 (no surrogates, no overlong forms, at most U+10FFFF).
bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c >> 6) != 2) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage::setLogToStderr(false);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;

    // As UTF-8 text that the host turned into its own strings and back.
    std::string first = utf16ToUtf8(utf8ToUtf16(bytes.substr(0, half)));
    // As UTF-16 code units straight from the host.
    std::u16string units;
    for (size_t i = half; i + 1 < size; i += 2) units.push_back(static_cast<char16_t>(data[i] << 8 | data[i + 1]));
    std::string second = utf16ToUtf8(units);
    if (!ValidUtf8(first) || !ValidUtf8(second)) __builtin_trap();

    HostNotifications::postLocation(first, second);
    if (size && data[0] == 'U') HostNotifications::postKavUpdate();
    stage::MainQueue::instance().drain();
    GameData* game = Singleton<GameData>::getInstance();
    if (game->m_locationFirst != first || game->m_locationSecond != second) __builtin_trap();
    return 0;
}
