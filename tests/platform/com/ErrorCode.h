// The HRESULT a call fails with, for tables of refused calls.
#pragma once

#include <functional>

#include "platform/com/ComError.h"

namespace com {

// S_OK when the call throws nothing.
inline HRESULT CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ComError& error) {
        return error.Code();
    }
    return S_OK;
}

}  // namespace com
