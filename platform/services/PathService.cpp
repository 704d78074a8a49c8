/*
 * Turns folder names into path texts and supplies the Save As dialog's file name, both through one
 * method table. The scada folder is fixed when the service is constructed, while the executable
 * and configuration folders are looked up on each call.
 */
#include "platform/services/PathService.h"

#include <system_error>

#include "platform/services/Folders.h"
#include "platform/services/ServiceClasses.h"

namespace services {
namespace {

using com::Variant;
using Args = std::vector<Variant>;

std::shared_ptr<const com::MemberTable> Members() {
    using namespace com;
    static const std::shared_ptr<const MemberTable> table = [] {
        auto t = std::make_shared<MemberTable>(L"KynPath");
        t->Method<PathService>(DISPID_KYN_PATH_DIRECTORY, L"GetDirectory", VT_BSTR, {VT_BYREF | VT_BSTR},
                               L"Folder by name: DirScada, InstallLocation, DirConfig", [](PathService& self, Args& args) {
                                   return Variant(self.Directory(args[0].ToWString()));
                               });
        // With the arguments "/home/u/", "run1.txt" and "" the answer is "run1.txt"; the folder is
        // not joined to it.
        t->Method<PathService>(DISPID_KYN_PATH_SAVE_AS, L"GetPathForCodes", VT_BSTR,
                               {VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR, VT_BYREF | VT_BSTR},
                               L"Initial file name of the Save As dialog: (folder, file name, unused)",
                               [](PathService&, Args& args) {
                                   // The dialog opens in the folder already, so the name is the file name.
                                   return Variant(args[1].ToWString());
                               });
        return t;
    }();
    return table;
}

}  // namespace

// A given folder is used as it stands; otherwise an executable in /opt/app gives /opt/app/scada.
PathService::PathService(std::optional<std::wstring> scadaDir)
    : TableDispatch(Members()),
      scadaDir_(scadaDir ? WideToPath(*scadaDir) : ExecutableFolder() / kScadaFolderName) {}

std::wstring PathService::Directory(std::wstring_view name) const {
    if (name == kDirScada) return FolderText(scadaDir_);
    if (name == kInstallLocation) return FolderText(ExecutableFolder());
    if (name == kDirConfig) {
        // The program saves its configuration and autosave files here without creating it.
        const std::filesystem::path folder = ConfigFolder();
        // A failed creation is not reported: the caller still gets the folder's text, and the
        // failure shows when it saves there.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return FolderText(folder);
    }
    // Names are compared exactly, so "dirscada" ends here too.
    return {};
}

}  // namespace services
