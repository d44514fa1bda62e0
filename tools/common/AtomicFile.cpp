// Whole-file replacement through a temporary file in the same folder.
#include "common/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kavtools {

// Reads files whole and replaces them by way of a temporary file. The writer first reads the
// current content and stops if it is equal; otherwise the new bytes are written and synced under a
// temporary name, which is then renamed over the target.
bool readWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    std::string old;
    if (readWholeFile(path, &old) && old == bytes) return true;
    std::error_code ec;
    std::filesystem::path p(path);
    // An error here is not reported at once; a folder that is still missing makes the open below
    // fail.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = tmp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // A single write may take only part of the bytes, so the loop continues from where it stopped.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        if (error) *error = tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace kavtools
