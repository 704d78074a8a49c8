// A fresh temporary folder for the test, with the XDG state and config folders pointed into it;
// both are put back and the folder is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace services::testing {

class ScopedXdgFolders {
public:
    ScopedXdgFolders() {
        char pattern[] = "/tmp/quorvel-services-XXXXXX";
        root_ = mkdtemp(pattern);
        Point("XDG_STATE_HOME", root_ / "state", savedState_);
        Point("XDG_CONFIG_HOME", root_ / "config", savedConfig_);
    }
    ~ScopedXdgFolders() {
        Restore("XDG_STATE_HOME", savedState_);
        Restore("XDG_CONFIG_HOME", savedConfig_);
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    static void Point(const char* variable, const std::filesystem::path& folder, std::optional<std::string>& saved) {
        if (const char* value = std::getenv(variable)) saved = value;
        setenv(variable, folder.c_str(), 1);
    }
    static void Restore(const char* variable, const std::optional<std::string>& saved) {
        if (saved) {
            setenv(variable, saved->c_str(), 1);
        } else {
            unsetenv(variable);
        }
    }

    std::filesystem::path root_;
    std::optional<std::string> savedState_;
    std::optional<std::string> savedConfig_;
};

}  // namespace services::testing
