// Reading a whole regular file into memory, without exceptions: a folder, a missing file or a read
// error gives nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stage {

// The file's bytes, or nothing when it is not a readable regular file.
std::optional<std::string> readWholeFile(const std::string& path);
// The same as bytes.
std::optional<std::vector<uint8_t>> readWholeFileBytes(const std::string& path);

} // namespace stage
