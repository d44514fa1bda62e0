// Intrusive reference counting with an autorelease pool, weak references, and the
// target + handler pairs through which the engine calls game objects back.
//
// Ownership: create() returns an object already handed to the pool (it dies at the end of the
// frame unless something retains it); containers retain what they hold. A handler pair keeps a
// weak reference to its target, so a pair whose target is gone is skipped instead of called.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace stage {

class Ref;

namespace detail {
// Shared between an object and its weak references; outlives the object while weak refs exist.
struct WeakControl {
    Ref* object = nullptr;
    int weakCount = 0;
};
// Drops one weak reference; the block goes with the last one once its object is gone. Kept out
// of line: inlined into code holding two copies of one weak reference, the compiler could not see
// that the count never reaches zero while a copy is left, and warned of a use after free.
void dropWeakControl(WeakControl* control);
} // namespace detail

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one owner.
    void retain();
    // Drops one owner; the object is deleted when none is left.
    void release();
    // Hands one ownership to the current pool, which releases it when drained (end of frame).
    Ref* autorelease();
    int referenceCount() const { return refs_; }

    // Live objects derived from Ref (leak checks in tests).
    static int liveCount();

private:
    template <class T>
    friend class WeakRef;
    detail::WeakControl* weakControl();

    int refs_ = 1;
    detail::WeakControl* weak_ = nullptr;
};

// Releases everything handed to it when drained. The director drains the pool after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases every object added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// A reference that does not own its object and reads null once the object is gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) { reset(object); }
    WeakRef(const WeakRef& o) : control_(o.control_) {
        if (control_) ++control_->weakCount;
    }
    WeakRef& operator=(const WeakRef& o) {
        if (this != &o) {
            drop();
            control_ = o.control_;
            if (control_) ++control_->weakCount;
        }
        return *this;
    }
    ~WeakRef() { drop(); }

    void reset(T* object = nullptr) {
        drop();
        if (object) {
            control_ = static_cast<Ref*>(object)->weakControl();
            ++control_->weakCount;
        }
    }
    // The object, or null when it is gone (or never set).
    T* get() const { return control_ && control_->object ? static_cast<T*>(control_->object) : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // True when this names exactly that object and it is still alive.
    bool is(const Ref* object) const { return object && control_ && control_->object == object; }

private:
    void drop() {
        if (control_) detail::dropWeakControl(control_);
        control_ = nullptr;
    }
    detail::WeakControl* control_ = nullptr;
};

// An owning smart pointer for engine objects (retain on copy, release on destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    // Takes over the one reference a `new` object starts with (no retain).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Makes a reference-counted object held by the returned pointer alone (for objects made with
// their constructor rather than create()).
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// ---- Target + handler pairs ------------------------------------------------------------------

// A member function of a Ref-derived class, called with the sender (menu items, message boxes).
using MenuHandler = void (Ref::*)(Ref* sender);
// A timer's member function, called with the seconds since it last fired.
using TimerHandler = void (Ref::*)(float dt);
// A call-back action's member function.
using CallHandler = void (Ref::*)();
// A call-back action's member function taking the node that ran it.
using CallNodeHandler = void (Ref::*)(class Node* node);

// Turn a derived class's member function into the engine's handler types.
template <class T>
MenuHandler menuHandler(void (T::*f)(Ref*)) {
    return static_cast<MenuHandler>(f);
}
template <class T>
TimerHandler timerHandler(void (T::*f)(float)) {
    return static_cast<TimerHandler>(f);
}
template <class T>
CallHandler callHandler(void (T::*f)()) {
    return static_cast<CallHandler>(f);
}
template <class T>
CallNodeHandler callNodeHandler(void (T::*f)(class Node*)) {
    return static_cast<CallNodeHandler>(f);
}

// A weakly held target with a member handler; calling it when the target is gone does nothing.
template <class Handler>
class TargetHandler {
public:
    TargetHandler() = default;
    TargetHandler(Ref* target, Handler handler) : target_(target), handler_(handler) {}
    // True when both are set and the target is still alive.
    bool valid() const { return handler_ && target_.get(); }
    Ref* target() const { return target_.get(); }
    Handler handler() const { return handler_; }
    void reset() {
        target_.reset();
        handler_ = nullptr;
    }
    // Calls the handler on the target; returns false (and calls nothing) when the target is gone.
    template <class... Args>
    bool operator()(Args&&... args) const {
        Ref* t = target_.get();
        if (!t || !handler_) return false;
        (t->*handler_)(std::forward<Args>(args)...);
        return true;
    }

private:
    WeakRef<Ref> target_;
    Handler handler_ = nullptr;
};

// The engine's creation pattern: allocate, run init(), hand to the pool; null when init fails.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace stage
