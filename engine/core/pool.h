// Recycled memory for the engine's objects (nodes, actions, textures) and the buffers they own (child,
// action and timer lists, particle pools, names).
//
// A running game keeps making short-lived things: a burst of particles when a level tile is chosen, a
// pulse on a tool icon, a timer re-armed from its own callback. Taken from the heap, each of them would
// cost an allocation in a frame that should cost none. The pool hands out blocks by size class (powers
// of two from 16 bytes) and puts a freed block back on its class's free list, so the second burst reuses
// the first one's memory. Blocks up to kPoolSlabBlock bytes are cut from slabs of kPoolSlab bytes that
// all classes share, so even the first object of a kind seldom reaches the heap; larger blocks come from
// the heap one by one and are recycled the same way. Nothing is given back before the process ends.
//
// Any thread may use it. Under AddressSanitizer every block goes straight to the heap, so the sanitizer
// still sees each object's own life.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

inline constexpr size_t kPoolSlab = size_t(1) << 20;
inline constexpr size_t kPoolSlabBlock = size_t(64) << 10;
/// Larger blocks are not worth keeping: they go to and come back from the heap directly.
inline constexpr size_t kPoolLargest = size_t(4) << 20;

void* pool_allocate(size_t bytes);
/// `bytes` must be what was asked of pool_allocate for this block.
void pool_deallocate(void* block, size_t bytes) noexcept;

/// What the pool holds, for tests and benchmarks.
struct PoolStats {
    size_t slabs = 0;        ///< slabs taken from the heap so far
    size_t heap_blocks = 0;  ///< blocks above the slab size taken from the heap so far
    size_t in_use = 0;       ///< blocks handed out and not given back
};
PoolStats pool_stats();
/// False in the sanitizer build, where every block goes to the heap and back.
bool pool_recycles();

/// A standard allocator on the pool, for the engine's containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(pool_allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { pool_deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;
using PoolString = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;

/// A single object on the pool (what `new T(...)` is for the heap).
template <class T, class... Args>
T* pool_new(Args&&... args) {
    void* block = pool_allocate(sizeof(T));
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        pool_deallocate(block, sizeof(T));
        throw;
    }
}

/// For objects made by pool_new<T> of exactly this T (not through a base class).
template <class T>
void pool_delete(T* object) noexcept {
    if (!object) return;
    object->~T();
    pool_deallocate(object, sizeof(T));
}

}  // namespace eng
