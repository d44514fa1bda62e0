// Any bytes as a sprite-sheet frame list. Half the inputs get a valid header first, so that the
// frame lines themselves are exercised. What is accepted must be well formed and survive a
// write-and-read round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stage/sprite/SheetList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && (data[0] & 1)) text = "stage-sheet 1\n" + text.substr(1);
    auto list = stage::parseSheetList(text);
    if (!list) return 0;
    for (const stage::SheetEntry& e : list->frames) {
        if (e.name.empty() || e.x < 0 || e.y < 0 || e.width <= 0 || e.height <= 0) __builtin_trap();
    }
    auto again = stage::parseSheetList(stage::formatSheetList(list->frames));
    if (!again || again->skippedLines != 0 || again->frames.size() != list->frames.size()) __builtin_trap();
    for (size_t i = 0; i < list->frames.size(); ++i) {
        const auto &a = list->frames[i], &b = again->frames[i];
        if (a.name != b.name || a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height)
            __builtin_trap();
    }
    return 0;
}
