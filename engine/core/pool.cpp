// The engine's recycling pool: free lists by power-of-two size class over shared slabs.
#include "engine/core/pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <mutex>

namespace eng {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kToHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kToHeap = true;
#else
constexpr bool kToHeap = false;
#endif
#else
constexpr bool kToHeap = false;
#endif

constexpr size_t kSmallest = 16;
constexpr int kClasses = std::countr_zero(kPoolLargest) - std::countr_zero(kSmallest) + 1;

int class_of(size_t bytes) {
    return std::countr_zero(std::bit_ceil(std::max(bytes, kSmallest))) - std::countr_zero(kSmallest);
}

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    char* cursor = nullptr;  ///< the unused rest of the current slab
    char* end = nullptr;
    PoolStats stats;

    void* take(int k) {
        const size_t size = kSmallest << k;
        if (FreeBlock* b = free[k]) {
            free[k] = b->next;
            return b;
        }
        if (size > kPoolSlabBlock) {
            ++stats.heap_blocks;
            return ::operator new(size);
        }
        if (size_t(end - cursor) < size) {
            // The old slab's tail stays unused: it is smaller than this block, and the classes it could
            // serve are cheap to cut from the new slab.
            cursor = static_cast<char*>(::operator new(kPoolSlab));
            end = cursor + kPoolSlab;
            ++stats.slabs;
        }
        void* block = cursor;
        cursor += size;  // sizes are powers of two of at least 16: every block stays 16-aligned
        return block;
    }
};

Pool& pool() {
    static Pool* p = new Pool();  // never destroyed: objects may be freed during static destruction
    return *p;
}

}  // namespace

void* pool_allocate(size_t bytes) {
    if (kToHeap || bytes > kPoolLargest) return ::operator new(bytes);
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    void* block = p.take(class_of(bytes));
    ++p.stats.in_use;
    return block;
}

void pool_deallocate(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (kToHeap || bytes > kPoolLargest) return ::operator delete(block);
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    const int k = class_of(bytes);
    p.free[k] = new (block) FreeBlock{p.free[k]};
    --p.stats.in_use;
}

bool pool_recycles() { return !kToHeap; }

PoolStats pool_stats() {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.stats;
}

}  // namespace eng
