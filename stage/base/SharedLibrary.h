// A shared library opened while the program runs, for back ends whose libraries (and everything
// they pull in) the program should not load and relocate before main: the program starts faster
// when it only maps what its first frame uses. Opened once, never closed.
#pragma once
#include <string>

namespace stage {

class SharedLibrary {
public:
    // Opens the library by its file name (as the system's loader finds it). False, with the
    // loader's reason in `error`, when it cannot be opened.
    bool open(const char* fileName, std::string* error);
    // The address of `symbol`; null, with the reason in `error`, when the library lacks it.
    void* find(const char* symbol, std::string* error) const;
    // Resolves a function into `slot` (typed as the function's pointer); false when missing.
    template <typename Function>
    bool resolve(Function*& slot, const char* symbol, std::string* error) const {
        slot = reinterpret_cast<Function*>(find(symbol, error));
        return slot != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string name_;
};

} // namespace stage
