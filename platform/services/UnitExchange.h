// ExchangeBuffer, the record through which a client-kind unit hands over one data record, and
// the answers of the units' read methods. Both sides use this one record: the program passes
// the buffer handle of its ExchangeBuffer to the unit's read method; the unit sets type, code and
// size and copies the data into the block at m_pData, which the program owns and sized
// beforehand (m_nCapacity) from the unit's record size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace services {

inline constexpr std::int32_t kExchangeValue = 10;   // a 16-byte value at m_pData
inline constexpr std::int32_t kExchangeBlock = 15;   // a block of m_nSize bytes at m_pData
inline constexpr std::int32_t kExchangeDataKind = 1; // m_nCode = entry number * 100 + kind

struct ExchangeBuffer {
    std::int32_t m_nType = 0;
    std::int32_t m_nCode = 0;
    // The program frees the block only while it owns it.
    std::int32_t m_bOwned = 1;
    std::int32_t m_nReserved = 0;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nCapacity = 0;
    std::uint8_t* m_pData = nullptr;
};

// The unit writes the record in place, so the fields keep their fixed offsets (the pointer takes
// 8 bytes here, which makes the record 32 bytes long).
static_assert(offsetof(ExchangeBuffer, m_nCode) == 4 && offsetof(ExchangeBuffer, m_bOwned) == 8 &&
              offsetof(ExchangeBuffer, m_nReserved) == 12 && offsetof(ExchangeBuffer, m_nSize) == 16 &&
              offsetof(ExchangeBuffer, m_nCapacity) == 20 && offsetof(ExchangeBuffer, m_pData) == 24);

// Answers of the read methods.
inline constexpr std::int32_t kReadOk = 0;
inline constexpr std::int32_t kReadNoData = -1;
inline constexpr std::int32_t kReadBadBuffer = -2;
inline constexpr std::int32_t kReadTooSmall = -3;

}  // namespace services
