// Holder of the program's process-wide objects: created with `new T` on first use and kept for the
// whole run. Main thread only (no lock); code that destroys an instance deletes it and resets `t`.
#pragma once

template <class T>
class Singleton {
public:
    // The instance, created on the first call.
    static T* getInstance() {
        if (!t) t = new T;
        return t;
    }

    // The instance, or null before the first getInstance() (and after it was destroyed).
    static T* t;
};

template <class T>
T* Singleton<T>::t = nullptr;
