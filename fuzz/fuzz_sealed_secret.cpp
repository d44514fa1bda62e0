// Any bytes as the sealed secret and its key file: the key file is read (any length, any bytes:
// a damaged one is replaced), any text is opened as a sealed form (plain and as base64 under the
// prefix), and what is sealed under the key in use always opens back.
#include "stage/base/Log.h"
#include "stage/crypto/SecretStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        stage::setLogToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-fuzz-secret-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Byte 0 says how much of the rest is the key file.
    const size_t keyBytes = size ? std::min<size_t>(data[0], size - 1) : 0;
    const std::string_view keyFile = input.substr(size ? 1 : 0, keyBytes);
    const std::string_view sealed = input.substr(std::min(size, 1 + keyBytes));

    const std::string keyPath = Folder() + "/secret.key";
    {
        std::ofstream out(keyPath, std::ios::binary | std::ios::trunc);
        out.write(keyFile.data(), static_cast<std::streamsize>(keyFile.size()));
    }
    stage::KeyFileSecretStore store(keyPath);
    (void)store.open(sealed);
    (void)store.open("sb1:" + std::string(sealed));
    (void)store.open("sb1:" + stage::bytesToBase64(sealed));
    (void)stage::base64ToBytes(sealed);

    std::optional<std::string> again = store.seal(sealed);
    if (!again || store.open(*again) != std::string(sealed)) __builtin_trap();
    return 0;
}
