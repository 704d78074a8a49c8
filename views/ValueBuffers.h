// The memory the design view hands its components through the buffer events: 2,000,000-byte
// blocks (event 140), string arrays (148) and arrays of 8-byte values (158). Each buffer travels
// as a handle of com::BufferHandles; a string array resolves to count std::wstring objects, its
// count being the buffer size / sizeof(std::wstring).
//
// The view owns the buffers and frees them once, when its window is destroyed after the page's
// components; a handle then resolves to nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ValueBuffers {
public:
    static constexpr std::size_t kBlockSize = 2000000;
    // Counts a component may ask for; a larger one is refused.
    static constexpr std::int32_t kMaxArrayCount = 1 << 24;

    struct Allocation {
        std::int32_t index = -1;    // position in its list
        std::int32_t handle = 0;    // 0 when nothing was allocated
    };

    ValueBuffers() = default;
    ~ValueBuffers();
    ValueBuffers(const ValueBuffers&) = delete;
    ValueBuffers& operator=(const ValueBuffers&) = delete;

    // A zeroed block, kept with the event's two integer arguments.
    Allocation AllocBlock(std::int32_t first, std::int32_t second);
    Allocation AllocStrings(std::int32_t count);
    Allocation AllocInt64(std::int32_t count);
    // Releases every buffer and its handle; later calls do nothing.
    void FreeAll();

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> data;
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::int32_t handle = 0;
    };
    struct StringArray {
        std::unique_ptr<std::wstring[]> strings;
        std::int32_t handle = 0;
    };
    struct Int64Array {
        std::unique_ptr<std::int64_t[]> values;
        std::int32_t handle = 0;
    };

    std::vector<Block> blocks_;
    std::vector<StringArray> strings_;
    std::vector<Int64Array> values_;
};
