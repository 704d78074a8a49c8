/*
 * Maps I4 numbers to address and size pairs under one mutex; the memory itself stays the caller's
 * and is never copied or freed here.
 */
#include "platform/com/BufferHandles.h"

#include <limits>

#include "platform/com/ComError.h"

namespace com {

BufferHandles& BufferHandles::Instance() {
    static BufferHandles table;
    return table;
}

std::int32_t BufferHandles::Register(void* data, std::size_t size) {
    if (!data) throw ComError(E_INVALIDARG, L"no buffer to register");
    std::lock_guard lock(mutex_);
    // Tested before the increment, which would overflow a signed integer at the maximum.
    if (last_ == std::numeric_limits<std::int32_t>::max()) throw ComError(E_OUTOFMEMORY, L"no buffer handles left");
    // Counting up first makes 1 the first handle and keeps 0 free.
    buffers_[++last_] = Buffer{data, size};
    return last_;
}

Buffer BufferHandles::Resolve(std::int32_t handle) const {
    std::lock_guard lock(mutex_);
    const auto it = buffers_.find(handle);
    return it == buffers_.end() ? Buffer{} : it->second;
}

bool BufferHandles::Release(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    return buffers_.erase(handle) > 0;
}

}  // namespace com
