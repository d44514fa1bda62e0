// A pointer to a callback interface (a delegate, a data source) that is not owned. When the object
// behind it is an engine object, it is held weakly, so a gone delegate reads as null instead of
// being called.
#pragma once
#include "stage/base/Ref.h"

namespace stage {

template <class Interface>
class WeakInterface {
public:
    WeakInterface() = default;
    WeakInterface(Interface* p) { reset(p); }
    // May be null.
    void reset(Interface* p = nullptr) {
        p_ = p;
        Ref* ref = dynamic_cast<Ref*>(p);
        isRef_ = ref != nullptr;
        ref_.reset(ref);
    }
    // The interface, or null when unset or when its engine object is gone.
    Interface* get() const { return isRef_ && !ref_ ? nullptr : p_; }
    Interface* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Interface* p_ = nullptr;
    WeakRef<Ref> ref_;
    bool isRef_ = false;
};

} // namespace stage
