// Secrets sealed by the phone's key store, through two static methods of the host class:
// "protectSecret" and "unprotectSecret", both "([B)[B" (null: not available). These calls never
// log what they carry. Sealed form: "ks1:" + base64 of the host's bytes.
#pragma once
#include "stage/crypto/SecretStore.h"

class JniSecretStore final : public stage::SecretStore {
public:
    std::optional<std::string> seal(std::string_view plain) override;
    std::optional<std::string> open(std::string_view sealed) override;
};
