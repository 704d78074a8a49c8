/*
 * Chooses between the wx configuration and a replacement profile, and reads text values from the
 * chosen one.
 */
#include "views/ProfileSettings.h"

#include <wx/config.h>

namespace {

const ProfileSettings* g_profileOverride = nullptr;

}  // namespace

std::wstring WxProfileSettings::ReadString(const std::wstring& key, const std::wstring& defaultValue) const {
    wxConfigBase* config = wxConfigBase::Get();
    if (!config) return defaultValue;
    return config->Read(wxString(key), wxString(defaultValue)).ToStdWstring();
}

const ProfileSettings& ViewProfile() {
    static const WxProfileSettings program;
    return g_profileOverride ? *g_profileOverride : program;
}

// Only the pointer is kept: the caller owns the object and must put null back before destroying
// it.
void SetViewProfile(const ProfileSettings* settings) { g_profileOverride = settings; }
