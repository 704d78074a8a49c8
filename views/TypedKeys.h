// The typed-key buffer of the hidden service mode: the keys released in a page view are
// collected, and when the last ones spell the switch-on or switch-off code the mode changes.
// The codes are profile values ("ServiceCodeOn", "ServiceCodeOff") whose defaults are "wf1"
// and "wf0"; an empty code never matches.
#pragma once

#include <optional>
#include <string>

#include "platform/win/Win.h"

class ProfileSettings;

inline constexpr wchar_t kServiceCodeOnKey[] = L"ServiceCodeOn";
inline constexpr wchar_t kServiceCodeOffKey[] = L"ServiceCodeOff";
inline constexpr wchar_t kDefaultServiceCodeOn[] = L"wf1";
inline constexpr wchar_t kDefaultServiceCodeOff[] = L"wf0";

class TypedKeyBuffer {
public:
    // Appends the key (a virtual-key code as one character); true or false when the service mode
    // is to be switched on or off. Only the last keys, as many as the longer code, are kept.
    std::optional<bool> OnKeyUp(win::UINT virtualKey, const ProfileSettings& profile);
    const std::wstring& Keys() const { return keys_; }

private:
    std::wstring keys_;
};
