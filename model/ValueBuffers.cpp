/*
 * Allocates three kinds of buffer, keeps each one in a vector of owning pointers and answers its
 * index and raw address. The allocators share Append, so a failure at either step, making the
 * buffer or growing the list, leaves the list as it was. Growing moves the pointers and not the
 * buffers, so addresses given out earlier stay good until FreeAll.
 */
#include "model/ValueBuffers.h"

#include <new>

namespace {

bool IsValidCount(std::int32_t count) { return count > 0 && count <= ValueBuffers::kMaxArrayCount; }

std::int64_t AddressOf(const void* data) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(data)); }

// Appends what make gives; memory that cannot be had answers nothing allocated.
template <class List, class Make, class Data>
ValueBuffers::Allocation Append(List& list, Make make, Data data) {
    try {
        list.push_back(make());
    } catch (const std::bad_alloc&) {
        return {};
    }
    // The index is taken after the append, so the first buffer of a list gets 0.
    return {static_cast<std::int32_t>(list.size()) - 1, AddressOf(data(list.back()))};
}

}  // namespace

ValueBuffers::Allocation ValueBuffers::AllocBlock(std::int32_t first, std::int32_t second) {
    // make_unique with a size value-initialises the array, which is what zeroes the bytes.
    return Append(
        blocks_, [&] { return Block{std::make_unique<std::uint8_t[]>(kBlockSize), first, second}; },
        [](const Block& block) -> const void* { return block.data.get(); });
}

ValueBuffers::Allocation ValueBuffers::AllocStrings(std::int32_t count) {
    if (!IsValidCount(count)) return {};
    return Append(
        strings_, [count] { return std::make_unique<std::wstring[]>(static_cast<std::size_t>(count)); },
        [](const std::unique_ptr<std::wstring[]>& array) -> const void* { return array.get(); });
}

ValueBuffers::Allocation ValueBuffers::AllocInt64(std::int32_t count) {
    if (!IsValidCount(count)) return {};
    return Append(
        values_, [count] { return std::make_unique<std::int64_t[]>(static_cast<std::size_t>(count)); },
        [](const std::unique_ptr<std::int64_t[]>& array) -> const void* { return array.get(); });
}

void ValueBuffers::FreeAll() {
    blocks_.clear();
    strings_.clear();
    values_.clear();
}
