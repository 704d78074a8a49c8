/*
 * Builds the what() text once, in the constructor, so that reading it later cannot fail.
 */
#include "platform/com/ComError.h"

#include <cstdio>

#include "platform/com/Utf8.h"

namespace com {

ComError::ComError(HRESULT code, std::wstring text) : code_(code), text_(std::move(text)) {
    char number[16];
    // The unsigned cast shows -2147352573 as 0x80020003.
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code_));
    what_ = std::string(number) + ": " + WideToUtf8(text_);
}

}  // namespace com
