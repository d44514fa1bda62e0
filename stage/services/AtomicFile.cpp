// Atomic whole-file replacement with POSIX calls (open/write/fsync/rename).
#include "stage/services/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stage {
namespace {

// Replaces a file by filling a temp file beside it, syncing and closing that, then renaming it
// over the target, so the name switches from old to new content in one step. After each step
// goesOn asks the one hook slot, which both setters share and the mutex guards, whether to carry
// on; with no hook it does. An error once the temp file is open removes that file and is reported
// through fail, while a stop by the hook leaves it lying.
std::mutex g_hookMutex;
std::function<bool(ReplaceStep, const std::string&)> g_stepHook;

// False when the test hook stops the replacement after `step`.
bool goesOn(ReplaceStep step, const std::string& temp) {
    // The lock is held while the hook runs, so a hook must not install or remove a hook itself:
    // the mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return !g_stepHook || g_stepHook(step, temp);
}

constexpr const char* kStopped = "stopped by the test hook";

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

std::string errnoText(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if 4096 of 10000 go out, p moves on by 4096 and
        // 5904 are left for the next round.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a failure here does not undo the replacement.
void syncFolder(const std::filesystem::path& folder) {
    // A bare name such as "kv" has an empty parent path, which stands for the working directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    if (path.empty()) return fail(error, "empty path");
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail(error, "create folder " + folder.string() + ": " + ec.message());
    }

    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(error, errnoText("open", temp));
    // A kill closes the descriptor too, and leaves the temp file as it is.
    auto stopped = [&] {
        ::close(fd);
        return fail(error, kStopped);
    };
    if (!goesOn(ReplaceStep::TempOpened, temp)) return stopped();
    if (!writeAll(fd, bytes)) {
        // errno is turned into text first, because close and unlink may overwrite it.
        std::string why = errnoText("write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, why);
    }
    if (!goesOn(ReplaceStep::TempWritten, temp)) return stopped();
    // Without this sync before the rename, a power loss could leave the target's name on content
    // that never reached the disk.
    if (::fsync(fd) != 0) {
        std::string why = errnoText("sync", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, why);
    }
    if (!goesOn(ReplaceStep::TempSynced, temp)) return stopped();
    if (::close(fd) != 0) {
        std::string why = errnoText("close", temp);
        ::unlink(temp.c_str());
        return fail(error, why);
    }
    // The descriptor is already closed here, so stopped(), which would close it a second time,
    // can't be used.
    if (!goesOn(ReplaceStep::TempClosed, temp)) return fail(error, kStopped);

    if (::rename(temp.c_str(), path.c_str()) != 0) {
        std::string why = errnoText("rename", temp);
        ::unlink(temp.c_str());
        return fail(error, why);
    }
    // Past the rename the new content is in place: a stop here still reports success.
    if (!goesOn(ReplaceStep::Renamed, temp)) return true;
    syncFolder(folder);
    goesOn(ReplaceStep::FolderSynced, temp);
    return true;
}

void setReplaceStepHookForTesting(std::function<bool(ReplaceStep, const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_stepHook = std::move(hook);
}

void setBeforeRenameHookForTesting(std::function<bool(const std::string& tempPath)> hook) {
    // An empty hook has to be caught before wrapping: the lambda below would count as a set hook
    // and throw when it called the empty function.
    if (!hook) return setReplaceStepHookForTesting(nullptr);
    setReplaceStepHookForTesting([hook = std::move(hook)](ReplaceStep step, const std::string& temp) {
        return step != ReplaceStep::TempClosed || hook(temp);
    });
}

} // namespace stage
