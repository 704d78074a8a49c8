/*
 * Allocates buffers that are reached by integer handle and keeps each in the list for its kind. An
 * allocation makes the memory, registers its address, and stores the owner only once it has a
 * handle. When registration fails or a count is refused, the lists stay unchanged and the caller
 * gets index -1 and handle 0.
 */
#include "views/ValueBuffers.h"

#include "platform/com/BufferHandles.h"
#include "platform/com/ComError.h"

namespace {

// Refuses negative counts before the cast to size_t would make them huge.
bool IsValidCount(std::int32_t count) { return count > 0 && count <= ValueBuffers::kMaxArrayCount; }

template <class List>
ValueBuffers::Allocation Appended(const List& list) {
    // Needs a non-empty list, so it is called after push_back; the third entry gets index 2.
    return {static_cast<std::int32_t>(list.size()) - 1, list.back().handle};
}

// 0 when the handles have run out; the memory is then given back by its owner.
std::int32_t RegisterBuffer(void* data, std::size_t size) {
    try {
        return com::BufferHandles::Instance().Register(data, size);
    } catch (const com::ComError&) {
        return 0;
    }
}

}  // namespace

ValueBuffers::~ValueBuffers() { FreeAll(); }

ValueBuffers::Allocation ValueBuffers::AllocBlock(std::int32_t first, std::int32_t second) {
    Block block{std::make_unique<std::uint8_t[]>(kBlockSize), first, second, 0};
    block.handle = RegisterBuffer(block.data.get(), kBlockSize);
    if (!block.handle) return {};
    // Moving the unique_ptr keeps the array at its registered address, even when the vector grows.
    blocks_.push_back(std::move(block));
    return Appended(blocks_);
}

ValueBuffers::Allocation ValueBuffers::AllocStrings(std::int32_t count) {
    if (!IsValidCount(count)) return {};
    StringArray array{std::make_unique<std::wstring[]>(static_cast<std::size_t>(count)), 0};
    array.handle = RegisterBuffer(array.strings.get(), count * sizeof(std::wstring));
    if (!array.handle) return {};
    strings_.push_back(std::move(array));
    return Appended(strings_);
}

ValueBuffers::Allocation ValueBuffers::AllocInt64(std::int32_t count) {
    if (!IsValidCount(count)) return {};
    Int64Array array{std::make_unique<std::int64_t[]>(static_cast<std::size_t>(count)), 0};
    array.handle = RegisterBuffer(array.values.get(), count * sizeof(std::int64_t));
    if (!array.handle) return {};
    values_.push_back(std::move(array));
    return Appended(values_);
}

void ValueBuffers::FreeAll() {
    com::BufferHandles& handles = com::BufferHandles::Instance();
    // Handles go before the memory, so none is left pointing at a freed buffer.
    for (const Block& block : blocks_) handles.Release(block.handle);
    for (const StringArray& array : strings_) handles.Release(array.handle);
    for (const Int64Array& array : values_) handles.Release(array.handle);
    blocks_.clear();
    strings_.clear();
    values_.clear();
}
