// Buffer handles: caller memory that has to travel as an I4 (an event argument, a property)
// is registered here and travels as a handle, never as a truncated address. A handle is never
// 0 and never reused while the program runs, so a stale one resolves to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace com {

struct Buffer {
    void* data = nullptr;
    std::size_t size = 0;   // bytes
};

class BufferHandles {
public:
    // The program's table.
    static BufferHandles& Instance();

    // Throws ComError(E_INVALIDARG) for null memory, E_OUTOFMEMORY when the handles run out.
    std::int32_t Register(void* data, std::size_t size);
    // {nullptr, 0} for an unknown or released handle.
    Buffer Resolve(std::int32_t handle) const;
    // The buffer as count elements of T, or null when it is unknown or smaller than that.
    template <class T>
    T* ResolveArray(std::int32_t handle, std::size_t count) const {
        const Buffer buffer = Resolve(handle);
        return buffer.data && buffer.size / sizeof(T) >= count ? static_cast<T*>(buffer.data) : nullptr;
    }
    bool Release(std::int32_t handle);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::int32_t, Buffer> buffers_;
    std::int32_t last_ = 0;
};

}  // namespace com
