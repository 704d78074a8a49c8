// The path service stand-in: the program's folders by name ("DirScada", "InstallLocation",
// "DirConfig"), each with a trailing separator, because the program joins file names straight to
// them; and the initial file name of the Save As dialog.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ControlHost.h"
#include "platform/com/Dispatch.h"

namespace services {

inline constexpr char kScadaFolderName[] = "scada";

class PathService : public com::TableDispatch<com::Control> {
public:
    // Without a scada folder given, "DirScada" is the folder "scada" beside the executable.
    explicit PathService(std::optional<std::wstring> scadaDir = std::nullopt);

    // Empty for a name the service does not know. "DirConfig" is created when it is missing.
    std::wstring Directory(std::wstring_view name) const;

private:
    std::filesystem::path scadaDir_;
};

}  // namespace services
