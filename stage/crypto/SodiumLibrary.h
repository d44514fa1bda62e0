// libsodium opened when a secret is first sealed or opened: the program's start does not load it
// (the remembered password is first read after the logo).
#pragma once
#include <sodium.h>

#include <string>

namespace stage {

#define STAGE_SODIUM_FUNCTIONS(X)                                                                  \
    X(sodium_init)                                                                                 \
    X(sodium_memzero)                                                                              \
    X(randombytes_buf) X(crypto_secretbox_easy) X(crypto_secretbox_open_easy) X(sodium_bin2base64) \
        X(sodium_base642bin)

struct SodiumLibrary {
#define STAGE_SODIUM_SLOT(name) decltype(&::name) name = nullptr;
    STAGE_SODIUM_FUNCTIONS(STAGE_SODIUM_SLOT)
#undef STAGE_SODIUM_SLOT
};

// The library, opened and initialised on the first call (from any thread, once); null, with the
// reason in `error`, when it cannot be had. Later calls return the same answer.
const SodiumLibrary* sodiumLibrary(std::string* error = nullptr);

} // namespace stage
