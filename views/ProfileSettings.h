// The profile values the views read ("KYN\Quorvel"), behind a small seam: the program reads
// them through wxConfig, tests give their own.
#pragma once

#include <string>

class ProfileSettings {
public:
    virtual ~ProfileSettings() = default;
    // The stored text, or the default when the value is absent.
    virtual std::wstring ReadString(const std::wstring& key, const std::wstring& defaultValue) const = 0;
};

// The program's profile through wxConfigBase::Get().
class WxProfileSettings final : public ProfileSettings {
public:
    std::wstring ReadString(const std::wstring& key, const std::wstring& defaultValue) const override;
};

// The profile the views use: the program's unless a test put another in place (null restores).
const ProfileSettings& ViewProfile();
void SetViewProfile(const ProfileSettings* settings);
