// Shared libraries opened at run time.
#include "stage/base/SharedLibrary.h"

#include <dlfcn.h>

namespace stage {

bool SharedLibrary::open(const char* fileName, std::string* error) {
    name_ = fileName;
    // Local: the library's symbols stay out of the program's own lookups, which stay as short
    // as they were before it was opened. Lazy: a function is bound when first called, not all
    // of them now.
    handle_ = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_ && error) {
        const char* why = dlerror();
        *error = why ? std::string(why) : "cannot open " + name_;
    }
    return handle_ != nullptr;
}

void* SharedLibrary::find(const char* symbol, std::string* error) const {
    if (!handle_) {
        if (error) *error = name_ + " is not open";
        return nullptr;
    }
    void* address = dlsym(handle_, symbol);
    if (!address && error) *error = name_ + " has no " + symbol;
    return address;
}

} // namespace stage
