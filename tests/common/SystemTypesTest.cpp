/*
 * Checks that a Counted object deleted through a std::unique_ptr<TObject> runs its derived
 * destructor, seen through a counter it raises when built and lowers when destroyed.
 */
#include "common/SystemTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct Counted : TObject {
    explicit Counted(int& c) : count(c) { ++count; }
    ~Counted() override { --count; }
    int& count;
};
}  // namespace

TEST(SystemTypes, RootClassDestroysThroughVirtualDestructor)
{
    int alive = 0;
    std::unique_ptr<TObject> p(new Counted(alive));
    EXPECT_EQ(alive, 1);
    p.reset();
    EXPECT_EQ(alive, 0);
}
