// Feeds arbitrary bytes to the key/value store's file reader; whatever it accepts must survive a
// write and a second read unchanged.
#include "stage/services/KeyValueStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto entries = stage::KeyValueStore::parse(text);
    auto again = stage::KeyValueStore::parse(stage::KeyValueStore::serialize(entries));
    if (again != entries) std::abort();
    return 0;
}
