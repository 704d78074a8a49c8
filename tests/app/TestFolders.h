// A fresh private folder per test and environment variables set for the test's duration, so that
// the program's folders (runtime, config, state, data) point into it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class TestFolder {
public:
    TestFolder()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("quorvel-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
        ::chmod(m_path.c_str(), 0700);
    }
    ~TestFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The runtime, config, state and data folders of the program inside one test folder.
class ProgramFolders {
public:
    ProgramFolders()
        : m_runtime("XDG_RUNTIME_DIR", m_folder.Path().string()),
          m_config("XDG_CONFIG_HOME", (m_folder.Path() / "config").string()),
          m_state("XDG_STATE_HOME", (m_folder.Path() / "state").string()),
          m_data("XDG_DATA_HOME", (m_folder.Path() / "data").string())
    {
    }
    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    TestFolder m_folder;
    ScopedEnv m_runtime;
    ScopedEnv m_config;
    ScopedEnv m_state;
    ScopedEnv m_data;
};
