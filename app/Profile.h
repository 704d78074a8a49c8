// The program's profile ("KYN\Quorvel"): a wxFileConfig file in the XDG config folder, and the
// recent-project list kept in its section "Last Projects" as "File1" .. "File10".
#pragma once

#include <string>
#include <vector>

class wxConfigBase;

inline constexpr char kProfileFileName[] = "profile.ini";
// Scroll bars on the operate views while the project runs.
inline constexpr wchar_t kScrollLinesKey[] = L"bScrollLines";

// Makes the profile file the program's wxConfigBase::Get().
void OpenProfile();
// Writes the profile and frees it while the program still runs (left to wx, it would be freed
// after the application object). False when the file could not be written.
bool CloseProfile();
// The profile's file, for messages.
std::wstring ProfilePath();
// "bScrollLines" of the profile; off when it is absent.
bool ReadScrollLines();

// Newest first, each path once.
class RecentProjects {
public:
    static constexpr std::size_t kMaxEntries = 10;

    void Add(const std::wstring& path);
    void Read(wxConfigBase& config);
    void Write(wxConfigBase& config) const;
    void Clear() { m_paths.clear(); }
    const std::vector<std::wstring>& Paths() const { return m_paths; }

private:
    std::vector<std::wstring> m_paths;
};

RecentProjects& RecentProjectList();
// Writes the program's list to the program's profile.
void WriteRecentList();
