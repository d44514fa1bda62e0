// Delivers the Back key to every registered handler, in registration order.
#pragma once
#include <memory>
#include <vector>

#include "stage/input/Touch.h"

namespace stage {

class KeyDispatcher {
public:
    void addHandler(KeyHandler* handler);
    // Safe during dispatch: a removed handler gets nothing more.
    void removeHandler(KeyHandler* handler);
    bool hasHandler(const KeyHandler* handler) const;
    // The host's Back key.
    void dispatchBack();
    size_t handlerCount() const;

private:
    struct Entry {
        KeyHandler* handler = nullptr;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace stage
