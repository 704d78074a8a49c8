/*
 * Keeps one wxFileConfig installed as the process-wide configuration between OpenProfile and
 * CloseProfile, and moves the recent-project list between it and memory. Reading and writing the
 * list go through that object, so they belong between those two calls. Add changes only the list
 * in memory; Write is what brings it to the file.
 */
#include "app/Profile.h"

#include <wx/fileconf.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

#include "platform/services/Folders.h"

namespace {

constexpr char kRecentSection[] = "/Last Projects";
constexpr char kRecentEntryFormat[] = "File%d";

// Index 0 gives "/Last Projects/File1". The leading slash makes the key independent of the
// configuration's current path.
wxString RecentEntry(std::size_t index)
{
    return wxString(kRecentSection) + "/" + wxString::Format(kRecentEntryFormat, static_cast<int>(index + 1));
}

} // namespace

std::wstring ProfilePath()
{
    return services::PathToWide(services::ConfigFolder() / kProfileFileName);
}

void OpenProfile()
{
    std::error_code error;
    std::filesystem::create_directories(services::ConfigFolder(), error);
    auto* config = new wxFileConfig("Quorvel", "KYN", wxString(ProfilePath()), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    // Set hands back the object installed before, which then has to be freed here; deleting null
    // does nothing.
    delete wxConfigBase::Set(config);
}

bool CloseProfile()
{
    std::unique_ptr<wxConfigBase> config(wxConfigBase::Set(nullptr));
    // Without this, a later wxConfigBase::Get() would create a new configuration object after the
    // close.
    wxConfigBase::DontCreateOnDemand();
    if (!config)
        return true;
    // The caller tells the user once; wx's own lines would say it again, and the destructor
    // tries a second time.
    const wxLogNull quiet;
    const bool written = config->Flush();
    // Destroyed by hand while the log is still silenced: at the end of the scope, quiet would go
    // first and the destructor's second attempt could be reported.
    config.reset();
    return written;
}

void RecentProjects::Add(const std::wstring& path)
{
    // Removing the path first turns a repeat into a move to the front: A, B, C with C added
    // becomes C, A, B.
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kMaxEntries)
        m_paths.resize(kMaxEntries);
}

void RecentProjects::Read(wxConfigBase& config)
{
    m_paths.clear();
    // Missing, empty and repeated entries are skipped without ending the loop, so File1 and File3
    // alone become positions 0 and 1.
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        wxString path;
        if (config.Read(RecentEntry(i), &path) && !path.empty() &&
            std::find(m_paths.begin(), m_paths.end(), path.ToStdWstring()) == m_paths.end())
            m_paths.push_back(path.ToStdWstring());
    }
}

void RecentProjects::Write(wxConfigBase& config) const
{
    // The old group goes first; otherwise a list shortened from five paths to three would leave
    // File4 and File5 behind.
    config.DeleteGroup(kRecentSection);
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        config.Write(RecentEntry(i), wxString(m_paths[i]));
    // A profile that cannot be written is reported once, when it is closed.
    const wxLogNull quiet;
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
