// libcurl's functions, found by name in the library opened at run time.
#include "stage/net/CurlLibrary.h"

#include "stage/base/SharedLibrary.h"

#include <mutex>
#include <thread>

#ifndef STAGE_CURL_LIBRARY
#define STAGE_CURL_LIBRARY "libcurl.so.4"
#endif

namespace stage {

const CurlLibrary* curlLibrary(std::string* error) {
    static std::once_flag once;
    static CurlLibrary functions;
    static bool usable = false;
    static std::string why;
    std::call_once(once, [] {
        // On a thread of its own that ends at once: the global set-up leaves per-thread state in
        // the TLS library, which is freed when its thread ends. Left on a worker that lives until
        // the process exits, it would outlast the TLS library's own clean-up at exit.
        std::thread([] {
            static SharedLibrary library;
            if (!library.open(STAGE_CURL_LIBRARY, &why)) return;
#define STAGE_CURL_RESOLVE(name) \
    if (!library.resolve(functions.name, #name, &why)) return;
            STAGE_CURL_FUNCTIONS(STAGE_CURL_RESOLVE)
#undef STAGE_CURL_RESOLVE
            if (functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                why = "curl_global_init failed";
                return;
            }
            usable = true;
        }).join();
    });
    if (!usable && error) *error = why;
    return usable ? &functions : nullptr;
}

} // namespace stage
