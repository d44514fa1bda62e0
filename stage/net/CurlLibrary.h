// libcurl opened when the HTTP client first needs it: the library and its TLS, name-lookup and
// compression libraries are not loaded at start, and the first frame does not wait for them.
#pragma once
#include <curl/curl.h>

#include <string>

namespace stage {

#define STAGE_CURL_FUNCTIONS(X)                                                                              \
    X(curl_global_init)                                                                                      \
    X(curl_easy_init)                                                                                        \
    X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_slist_append) \
        X(curl_slist_free_all) X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle)             \
            X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) X(curl_multi_poll)     \
                X(curl_multi_wakeup)

struct CurlLibrary {
#define STAGE_CURL_SLOT(name) decltype(&::name) name = nullptr;
    STAGE_CURL_FUNCTIONS(STAGE_CURL_SLOT)
#undef STAGE_CURL_SLOT
};

// The library, opened and globally initialised on the first call (from any thread, once); null,
// with the reason in `error`, when it cannot be had. Later calls return the same answer.
const CurlLibrary* curlLibrary(std::string* error);

} // namespace stage
