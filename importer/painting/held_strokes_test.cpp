#include "importer/painting/held_strokes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Collector {
    std::vector<ImageObject> taken;
    void take(const ImageObject& object) { taken.push_back(object); }
};

ImageObject line(int shape, double x) {
    ImageObject object;
    object.kind = ObjectKind::kLine;
    object.shape = shape;
    object.from = {x, 0};
    object.to = {x, 10};
    return object;
}

// Pen after pen, each in the order held, however the pens' strokes came mixed; and beyond
// what a pen keeps in memory the rest comes back from its temporary file whole.
TEST(HeldStrokesTest, HandsOnPenAfterPenInTheOrderHeldPastTheMemory) {
    HeldStrokes held;
    const long many = static_cast<long>(2 * HeldStrokes::kInMemory + 7);
    for (long n = 0; n < many; ++n) {
        held.hold(2, line(12, static_cast<double>(n)));
        if (n % 3 == 0) held.hold(0, line(10, static_cast<double>(n)));
    }
    EXPECT_EQ(held.held(), many + (many + 2) / 3);
    Collector next;
    held.handOn(next);
    ASSERT_EQ(next.taken.size(), static_cast<std::size_t>(many + (many + 2) / 3));
    std::size_t at = 0;
    for (long n = 0; n < many; n += 3, ++at) {
        EXPECT_EQ(next.taken[at].shape, 10);
        EXPECT_EQ(next.taken[at].from.x, static_cast<double>(n));
    }
    for (long n = 0; n < many; ++n, ++at) {
        ASSERT_EQ(next.taken[at].shape, 12);
        ASSERT_EQ(next.taken[at].from.x, static_cast<double>(n));
        ASSERT_EQ(next.taken[at].to.y, 10);
    }
    // Nothing is held afterwards, and holding starts afresh.
    EXPECT_EQ(held.held(), 0);
    Collector none;
    held.handOn(none);
    EXPECT_TRUE(none.taken.empty());
    held.hold(1, line(11, 5));
    held.handOn(none);
    ASSERT_EQ(none.taken.size(), 1u);
    EXPECT_EQ(none.taken[0].shape, 11);
}

}  // namespace
