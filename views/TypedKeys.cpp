/*
 * Matches released keys against two profile codes, using a short lower-case tail of what was
 * typed. Both codes are read from the profile at every key.
 */
#include "views/TypedKeys.h"

#include <algorithm>
#include <cwctype>

#include "views/ProfileSettings.h"

namespace {

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

bool EndsWithCode(const std::wstring& keys, const std::wstring& code) {
    return !code.empty() && keys.size() >= code.size() && keys.ends_with(code);
}

}  // namespace

std::optional<bool> TypedKeyBuffer::OnKeyUp(win::UINT virtualKey, const ProfileSettings& profile) {
    const std::wstring on = Lower(profile.ReadString(kServiceCodeOnKey, kDefaultServiceCodeOn));
    const std::wstring off = Lower(profile.ReadString(kServiceCodeOffKey, kDefaultServiceCodeOff));
    // With "wf1" and "wf0" this is 3: "xwf" plus "1" gives "xwf1", cut to "wf1".
    const std::size_t kept = std::max<std::size_t>({on.size(), off.size(), 1});

    keys_ += Lower(std::wstring(1, static_cast<wchar_t>(virtualKey)));
    if (keys_.size() > kept) keys_.erase(0, keys_.size() - kept);
    // The switch-on code wins if both match. The buffer is not cleared after a match.
    if (EndsWithCode(keys_, on)) return true;
    if (EndsWithCode(keys_, off)) return false;
    return std::nullopt;
}
