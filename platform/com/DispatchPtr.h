// RefPtr: the intrusive smart pointer of reference-counted dispatch objects (Dispatch.h).
// DispatchPtr is the untyped one that Variants, properties and events carry. Kept apart from
// Dispatch.h so that Variant can hold one without the whole dispatch interface.
#pragma once

#include <cstddef>
#include <utility>

namespace com {

class DispatchObject;
void AddRefObject(DispatchObject* object) noexcept;
void ReleaseObject(DispatchObject* object) noexcept;

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a reference of its own: a new object starts with none.
    explicit RefPtr(T* object) : p_(object) { Acquire(); }
    RefPtr(const RefPtr& other) : p_(other.p_) { Acquire(); }
    RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : p_(other.get()) { Acquire(); }
    ~RefPtr() { Drop(); }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& other) noexcept { std::swap(p_, other.p_); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    void Acquire() {
        if (p_) AddRefObject(p_);
    }
    void Drop() {
        if (p_) ReleaseObject(std::exchange(p_, nullptr));
    }

    T* p_ = nullptr;
};

using DispatchPtr = RefPtr<DispatchObject>;

// Creates an object of a class derived from DispatchObject, holding its first reference.
template <class T, class... Args>
RefPtr<T> MakeDispatch(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// The object as a T, or null when it is not one.
template <class T, class U>
RefPtr<T> DynamicCast(const RefPtr<U>& object) {
    return RefPtr<T>(dynamic_cast<T*>(object.get()));
}

}  // namespace com
