// Writing output files of the content compilers: whole-file replacement that never leaves a torn file.
#pragma once
#include <string>
#include <string_view>

namespace kavtools {

// Replaces `path` with `bytes` (temp file, fsync, rename); creates missing folders; leaves an
// identical file untouched so that its time stamp stays. Returns false and fills `error` on failure.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Reads a whole file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string* bytes);

} // namespace kavtools
