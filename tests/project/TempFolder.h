// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Owns the folder: the constructor makes it and the destructor deletes it with its contents.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp needs the six X characters at the end and overwrites them in place, hence a
        // writable string. If it fails, m_path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-project-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the same folder a second time, while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::wstring File(const std::string& name) const { return (m_path / name).wstring(); }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // when the function returns. Old content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}
