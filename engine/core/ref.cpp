// Reference counting and the per-frame autorelease pool.
#include "engine/core/ref.h"

#include <algorithm>

#include "engine/core/services.h"

namespace eng {

Ref::~Ref() = default;

void Ref::release() {
    if (refs_ == 0) return;  // an over-release is a bug elsewhere; never free twice
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() { return Services::get().autorelease; }

void AutoreleasePool::drain() {
    // Destructors may autorelease more objects; those are drained in the next round. The two vectors
    // swap so their capacity is reused from frame to frame.
    while (!objects_.empty()) {
        draining_.swap(objects_);
        for (Ref* r : draining_) r->release();
        draining_.clear();
    }
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng
