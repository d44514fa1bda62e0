// libsodium's functions, found by name in the library opened at run time.
#include "stage/crypto/SodiumLibrary.h"

#include <mutex>

#include "stage/base/Log.h"
#include "stage/base/SharedLibrary.h"

#ifndef STAGE_SODIUM_LIBRARY
// Can be defined by the build to load another library file; this name is the fallback.
#define STAGE_SODIUM_LIBRARY "libsodium.so.23"
#endif

namespace stage {

const SodiumLibrary* sodiumLibrary(std::string* error) {
    static std::once_flag once;
    static SodiumLibrary functions;
    static bool usable = false;
    static std::string why;
    // A failed attempt counts as the one call too: it is not retried, and later callers get null
    // with the reason kept in `why`.
    std::call_once(once, [] {
        // Static because the resolved pointers lead into this library after the lambda returns.
        static SharedLibrary library;
        if (!library.open(STAGE_SODIUM_LIBRARY, &why)) {
            logError("secret store: cannot open the sealing library: " + why);
            return;
        }
#define STAGE_SODIUM_RESOLVE(name) \
    if (!library.resolve(functions.name, #name, &why)) return;
        STAGE_SODIUM_FUNCTIONS(STAGE_SODIUM_RESOLVE)
#undef STAGE_SODIUM_RESOLVE
        if (functions.sodium_init() < 0) {
            why = "sodium_init failed";
            logError("secret store: " + why);
            return;
        }
        usable = true;
    });
    if (!usable && error) *error = why;
    return usable ? &functions : nullptr;
}

} // namespace stage
