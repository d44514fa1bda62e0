// Opens the servers' module: first beside the running program, then where the build put it.
#include "desktop/host/ServerModule.h"

#include "stage/base/SharedLibrary.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace kav::desktop {
namespace {

// The first call to serverModule() tries the copy in the running program's own folder, then the
// build's path, and asks the entry point for its table. For a program at /opt/bin/kav the folder
// part is /opt/bin/, and an empty result sends the search straight to the build's path.
std::string besideProgram(const char* fileName) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1) + fileName;
}

} // namespace

const ServerModule* serverModule(std::string* error) {
    static std::once_flag once;
    static const ServerModule* module = nullptr;
    static std::string why;
    std::call_once(once, [] {
        // Static, so the library object outlives this call: the table and its function pointers
        // lie inside the module.
        static stage::SharedLibrary library;
        std::string beside = besideProgram(KAV_SERVER_MODULE_NAME);
        if (beside.empty() || access(beside.c_str(), R_OK) != 0 || !library.open(beside.c_str(), &why)) {
            if (!library.open(KAV_SERVER_MODULE_PATH, &why)) return;
        }
        const ServerModule* (*entry)() = nullptr;
        if (library.resolve(entry, "kavServerModule", &why)) module = entry();
    });
    // The first failure's reason is kept, so later callers get it too.
    if (!module && error) *error = "cannot open the servers' module: " + why;
    return module;
}

} // namespace kav::desktop
