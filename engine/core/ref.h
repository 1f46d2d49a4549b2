// Intrusive reference counting for nodes and actions, with an autorelease pool drained once per frame.
//
// A freshly created object has one reference that belongs to the pool; whoever wants to keep it (a
// parent node, a running-action list, a pending scene switch) retains it. At the end of the frame the
// pool drops its reference, so an object nobody kept is destroyed then, never in the middle of a call.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/pool.h"

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();
    /// Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    uint32_t reference_count() const { return refs_; }

    // Every node, action and texture lives on the recycling pool (the size given to delete is the
    // object's own, its destructor being virtual).
    static void* operator new(size_t bytes) { return pool_allocate(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { pool_deallocate(p, bytes); }

protected:
    Ref() = default;

private:
    uint32_t refs_ = 1;
};

/// The pool that `autorelease()` feeds. drain() releases everything handed to it so far.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    void drain();
    bool contains(const Ref* r) const;

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

/// Owning intrusive pointer (retains on copy, releases on destruction).
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit on purpose
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ptr() {
        if (p_) p_->release();
    }
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Ptr().swap(*this); }
    void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

/// Creates an autoreleased T (the engine's usual factory): `auto* s = make<Sprite>("a.png");`.
/// Returns nullptr when T's init(...) returns false.
template <class T, class... Args>
T* make(Args&&... args) {
    T* obj = new T();
    if (!obj->init(std::forward<Args>(args)...)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

}  // namespace eng
