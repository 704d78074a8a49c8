/*
 * Makes GUIDs with libuuid, writes them as text and hashes them for unordered containers.
 */
#include "platform/com/Guid.h"

#include <uuid/uuid.h>

#include <cstring>

namespace com {

Guid Guid::Create() {
    uuid_t uuid;
    uuid_generate(uuid);
    Guid guid;
    static_assert(sizeof uuid == sizeof guid.bytes);
    std::memcpy(guid.bytes.data(), uuid, sizeof uuid);
    return guid;
}

std::wstring Guid::ToString() const {
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(kTextLength);
    text += L'{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 group the digits as 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0xF];
    }
    text += L'}';
    return text;
}

}  // namespace com

std::size_t std::hash<com::Guid>::operator()(const com::Guid& guid) const noexcept {
    // Random GUIDs are well mixed already; fold them to a word.
    std::uint64_t halves[2];
    std::memcpy(halves, guid.bytes.data(), sizeof halves);
    // Multiplying one half first keeps equal halves from cancelling to zero, as a plain XOR would
    // make them.
    return std::hash<std::uint64_t>{}(halves[0] ^ (halves[1] * 0x9E3779B97F4A7C15ull));
}
