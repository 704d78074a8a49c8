/*
 * Takes a lock through wxSingleInstanceChecker and keeps the checker only if its creation
 * succeeded, so a null m_checker means there is no lock.
 */
#include "app/SingleInstance.h"

#include <wx/string.h>
#include <wx/snglinst.h>

#include "app/PrivateFolder.h"
#include "platform/services/Folders.h"

bool NeedsSingleInstanceLock(const std::wstring& fileName, bool allowMoreProjects)
{
    return fileName != kProgramExecutableName && !allowMoreProjects;
}

SingleInstanceLock::SingleInstanceLock(const std::wstring& fileName)
{
    const auto folder = PrivateFolder();
    if (!folder)
        return;
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    if (checker->Create(wxString(fileName), wxString(services::PathToWide(*folder))))
        m_checker = std::move(checker);
}

// Defined here, where wxSingleInstanceChecker is a complete type, because unique_ptr needs that to
// delete it.
SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::IsAnotherRunning() const
{
    return !m_checker || m_checker->IsAnotherRunning();
}
