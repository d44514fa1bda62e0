/*
 * Counts owners and deletes an object when the last one lets go, while a separate control block
 * tells weak references that it is gone. The counts are plain integers, so objects must stay on
 * one thread.
 */
#include "stage/base/Ref.h"

#include <algorithm>
#include <cassert>

#include "stage/base/Log.h"

namespace stage {
namespace {
int g_liveRefs = 0;
}

void detail::dropWeakControl(WeakControl* control) {
    // Whichever goes last, the object or its final weak reference, deletes the block.
    if (--control->weakCount == 0 && !control->object) delete control;
}

int Ref::liveCount() { return g_liveRefs; }

Ref::Ref() { ++g_liveRefs; }

Ref::~Ref() {
    if (weak_) {
        weak_->object = nullptr;
        if (weak_->weakCount == 0) delete weak_;
        weak_ = nullptr;
    }
    --g_liveRefs;
}

// Created on first use, so objects never weakly referenced allocate no block.
detail::WeakControl* Ref::weakControl() {
    if (!weak_) {
        weak_ = new detail::WeakControl;
        weak_->object = this;
    }
    return weak_;
}

void Ref::retain() { ++refs_; }

void Ref::release() {
    if (refs_ <= 0) {
        logError("Ref::release on an object with no owner");
        return;
    }
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace stage
