// Whole-file reads with POSIX calls, so that a read error is a result and never an exception.
#include "stage/services/ReadFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stage {
namespace {

// Reads straight into the container, sized from the file's length once (a file that grows while
// it is read is still read to its end): large assets such as fonts are not copied through a
// buffer and again into the caller's type.
template <typename Bytes>
std::optional<Bytes> readInto(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    constexpr size_t kStep = 65536;
    Bytes bytes;
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : kStep);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() + kStep);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return bytes;
}

} // namespace

std::optional<std::string> readWholeFile(const std::string& path) { return readInto<std::string>(path); }

std::optional<std::vector<uint8_t>> readWholeFileBytes(const std::string& path) {
    return readInto<std::vector<uint8_t>>(path);
}

} // namespace stage
