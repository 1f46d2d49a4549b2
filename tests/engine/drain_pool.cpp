// Objects made with make<>() wait in the autorelease pool until a frame drains it. Many engine tests
// run no frame, so the pool is drained after every test: what a test left behind is freed then, and
// the sanitizer build's leak check sees only real leaks.
#include <gtest/gtest.h>

#include "engine/core/ref.h"

namespace {

class DrainPool : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { eng::AutoreleasePool::instance().drain(); }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new DrainPool);
    return true;
}();

}  // namespace
