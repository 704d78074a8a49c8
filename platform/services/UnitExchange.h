// The record through which a client-kind unit hands over one data record: the program passes
// the buffer handle of this record to the unit's read method; the unit sets type, code and size
// and copies the data into the block at data, which the program owns and sized beforehand
// (capacity) from the unit's record size.
#pragma once

#include <cstdint>

namespace services {

inline constexpr std::int32_t kExchangeValue = 10;   // a 16-byte value at data
inline constexpr std::int32_t kExchangeBlock = 15;   // a block of size bytes at data
inline constexpr std::int32_t kExchangeDataKind = 1; // code = entry number * 100 + kind

struct UnitExchangeRecord {
    std::int32_t type = 0;
    std::int32_t code = 0;
    std::int32_t owned = 1;
    std::int32_t reserved = 0;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint8_t* data = nullptr;
};

// Answers of the read methods.
inline constexpr std::int32_t kReadOk = 0;
inline constexpr std::int32_t kReadNoData = -1;
inline constexpr std::int32_t kReadBadBuffer = -2;
inline constexpr std::int32_t kReadTooSmall = -3;

}  // namespace services
