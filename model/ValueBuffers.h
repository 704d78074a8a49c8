// The memory the design view hands its components through the buffer events: 2,000,000-byte
// zeroed blocks (event 140), arrays of empty strings (148) and arrays of 8-byte values (158).
// A buffer's address travels pointer-wide, so the component works on the memory itself; the
// view owns the buffers and frees them once, when its window is destroyed after the page's
// components.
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
        std::int32_t index = -1;     // position in its list; -1 when nothing was allocated
        std::int64_t address = 0;    // 0 when nothing was allocated
    };

    ValueBuffers() = default;
    ~ValueBuffers() = default;
    ValueBuffers(const ValueBuffers&) = delete;
    ValueBuffers& operator=(const ValueBuffers&) = delete;

    // A block kept with the event's two integer arguments.
    Allocation AllocBlock(std::int32_t first, std::int32_t second);
    Allocation AllocStrings(std::int32_t count);
    Allocation AllocInt64(std::int32_t count);
    void FreeAll();

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> data;
        std::int32_t first = 0;
        std::int32_t second = 0;
    };

    std::vector<Block> blocks_;
    std::vector<std::unique_ptr<std::wstring[]>> strings_;
    std::vector<std::unique_ptr<std::int64_t[]>> values_;
};
