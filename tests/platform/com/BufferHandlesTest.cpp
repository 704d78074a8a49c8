/*
 * Checks the table that lets 32-bit handles stand for memory blocks: a registered block is found
 * under its handle with its size until the handle is released, and unknown handles give null
 * instead of an error.
 */
#include "platform/com/BufferHandles.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/com/ComError.h"

namespace com {
namespace {

TEST(BufferHandles, HandlesResolveUntilReleasedAndAreNeverReused) {
    BufferHandles table;
    float block[8] = {};
    std::set<std::int32_t> seen;
    for (int i = 0; i < 50; ++i) {
        const std::int32_t handle = table.Register(block, sizeof block);
        EXPECT_NE(handle, 0);
        // The set keeps handles from earlier rounds, so insertion fails if a released number is
        // handed out again for the same block.
        EXPECT_TRUE(seen.insert(handle).second);
        const Buffer buffer = table.Resolve(handle);
        EXPECT_EQ(buffer.data, block);
        EXPECT_EQ(buffer.size, sizeof block);
        EXPECT_TRUE(table.Release(handle));
        EXPECT_EQ(table.Resolve(handle).data, nullptr);
        EXPECT_FALSE(table.Release(handle));
    }
    EXPECT_EQ(table.Resolve(0).data, nullptr);
}

TEST(BufferHandles, ArraysResolveOnlyWhenLargeEnough) {
    BufferHandles table;
    float block[8] = {};
    const std::int32_t handle = table.Register(block, sizeof block);
    EXPECT_EQ(table.ResolveArray<float>(handle, 8), block);
    // The block has 32 bytes. Nine floats need 36 and five doubles need 40, so both requests are
    // refused as a whole.
    EXPECT_EQ(table.ResolveArray<float>(handle, 9), nullptr);
    EXPECT_EQ(table.ResolveArray<double>(handle, 5), nullptr);
    EXPECT_EQ(table.ResolveArray<float>(handle + 1, 1), nullptr);
}

TEST(BufferHandles, NullMemoryIsRefused) {
    BufferHandles table;
    EXPECT_THROW(table.Register(nullptr, 4), ComError);
}

}  // namespace
}  // namespace com
