// The recycling pool: blocks come back to their class and are handed out again, never overlapping, and
// a scene that keeps making and dropping effects stops taking memory once it has made each kind once.
#include "engine/core/pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"

namespace {

TEST(Pool, BlocksOfEverySizeAreDistinctWritableAndComeBackToTheirClass) {
    // Sizes on, just above and just below class edges, from the smallest to the heap-only ones.
    const size_t sizes[] = {1,
                            16,
                            17,
                            31,
                            32,
                            100,
                            1000,
                            4096,
                            4097,
                            eng::kPoolSlabBlock,
                            eng::kPoolSlabBlock + 1,
                            eng::kPoolLargest,
                            eng::kPoolLargest + 1};
    const eng::PoolStats before = eng::pool_stats();
    std::vector<std::pair<char*, size_t>> blocks;
    for (int round = 0; round < 3; ++round)
        for (size_t size : sizes) {
            auto* p = static_cast<char*>(eng::pool_allocate(size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
            std::memset(p, int(blocks.size() & 0xff), size);
            blocks.emplace_back(p, size);
        }
    // No block reaches into another: each still holds its own byte all along.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [p, size] = blocks[i];
        for (size_t k = 0; k < size; k += 7)
            ASSERT_EQ(p[k], char(i & 0xff)) << "block " << i << " byte " << k;
        ASSERT_EQ(p[size - 1], char(i & 0xff));
    }
    std::set<char*> freed;
    for (auto [p, size] : blocks) {
        freed.insert(p);
        eng::pool_deallocate(p, size);
    }
    EXPECT_EQ(eng::pool_stats().in_use, before.in_use);
    if (!eng::pool_recycles()) GTEST_SKIP() << "the sanitizer build hands every block to the heap";
    // Asked again, every pooled size gets one of the freed blocks.
    for (size_t size : sizes) {
        if (size > eng::kPoolLargest) continue;
        void* p = eng::pool_allocate(size);
        EXPECT_TRUE(freed.count(static_cast<char*>(p))) << size;
        eng::pool_deallocate(p, size);
    }
}

TEST(Pool, ContainersGrowShrinkAndKeepTheirValues) {
    eng::PoolVector<int> v;
    for (int i = 0; i < 100000; ++i) v.push_back(i);
    for (int i = 0; i < 100000; i += 999) ASSERT_EQ(v[size_t(i)], i);
    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v.back(), 9);
    eng::PoolString s(1000, 'x');
    s += "tail";
    EXPECT_EQ(std::string_view(s).substr(998), "xxtail");
}

// The way a running scene uses it: a burst node with a pulse action made and dropped again and again.
TEST(Pool, MakingAndDroppingNodesAndActionsOverAndOverTakesNoNewMemory) {
    if (!eng::pool_recycles()) GTEST_SKIP() << "the sanitizer build hands every block to the heap";
    auto cycle = [] {
        eng::Node* parent = eng::make<eng::Node>();
        parent->retain();
        for (int i = 0; i < 50; ++i) {
            eng::Node* n = eng::make<eng::Node>();
            n->set_name("a name too long for a short string");
            n->run_action(eng::repeat_forever(eng::sequence(eng::scale_to(0.5f, 2), eng::scale_to(0.5f, 1))));
            parent->add_child(n);
        }
        eng::AutoreleasePool::instance().drain();
        parent->release();
    };
    cycle();
    const eng::PoolStats warm = eng::pool_stats();
    for (int i = 0; i < 200; ++i) cycle();
    const eng::PoolStats after = eng::pool_stats();
    EXPECT_EQ(after.slabs, warm.slabs);
    EXPECT_EQ(after.heap_blocks, warm.heap_blocks);
    EXPECT_EQ(after.in_use, warm.in_use);
}

}  // namespace
