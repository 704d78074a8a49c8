#include "app/Profile.h"

#include <wx/fileconf.h>

#include <algorithm>

#include "platform/services/Folders.h"

namespace {

constexpr char kRecentSection[] = "/Last Projects";
constexpr char kRecentEntryFormat[] = "File%d";

wxString RecentEntry(std::size_t index)
{
    return wxString(kRecentSection) + "/" + wxString::Format(kRecentEntryFormat, static_cast<int>(index + 1));
}

} // namespace

void OpenProfile()
{
    const std::filesystem::path file = services::ConfigFolder() / kProfileFileName;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    auto* config = new wxFileConfig("Quorvel", "KYN", wxString(services::PathToWide(file)), wxEmptyString,
                                    wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(config);
}

void RecentProjects::Add(const std::wstring& path)
{
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kMaxEntries)
        m_paths.resize(kMaxEntries);
}

void RecentProjects::Read(wxConfigBase& config)
{
    m_paths.clear();
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        wxString path;
        if (config.Read(RecentEntry(i), &path) && !path.empty() &&
            std::find(m_paths.begin(), m_paths.end(), path.ToStdWstring()) == m_paths.end())
            m_paths.push_back(path.ToStdWstring());
    }
}

void RecentProjects::Write(wxConfigBase& config) const
{
    config.DeleteGroup(kRecentSection);
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        config.Write(RecentEntry(i), wxString(m_paths[i]));
    config.Flush();
}

RecentProjects& RecentProjectList()
{
    static RecentProjects list;
    return list;
}

void WriteRecentList()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        RecentProjectList().Write(*config);
}

bool ReadScrollLines()
{
    wxConfigBase* config = wxConfigBase::Get();
    return config && config->ReadLong(kScrollLinesKey, 0) != 0;
}
