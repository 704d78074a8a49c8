/*
 * Runs exe::ReplaceFileContents in a scratch folder and checks what is on disk after a replacement
 * that succeeds, one whose writer fails and one the folder refuses. Each test starts from a target
 * holding "old". The fixture's content callback records the temporary file's mode before it
 * writes, so a test can compare it with the final mode.
 */
#include "platform/exe/FileReplace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600.
    return info.st_mode & 07777;
}

class FileReplace : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("replace-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        std::ofstream(Target()) << "old";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Target() const { return m_dir / "plant.kpx"; }

    // Writes text, noting the mode the temporary file had before its first byte.
    exe::ContentWriter Writing(const std::string& text)
    {
        // The lambda keeps its own copy of text, since the argument may be a temporary, but it
        // only borrows the fixture through this.
        return [this, text](int fd) {
            struct stat info {};
            ::fstat(fd, &info);
            m_modeBeforeWriting = info.st_mode & 07777;
            return exe::WriteAll(fd, text.data(), text.size());
        };
    }

    fs::path m_dir;
    mode_t m_modeBeforeWriting = 0;
};

// A private file never passes through a wider temporary file.
TEST_F(FileReplace, TheTemporaryFileHasTheTargetsModeBeforeItsFirstByte)
{
    fs::permissions(Target(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(exe::ReplaceFileContents(Target(), ".save-", Writing("new")));
    EXPECT_EQ(m_modeBeforeWriting, 0600u);
    EXPECT_EQ(ModeOf(Target()), 0600u);
    EXPECT_EQ(ReadFile(Target()), "new");

    // No file named tool exists yet, so there is no mode to take over and the last argument
    // decides it.
    ASSERT_TRUE(exe::ReplaceFileContents(m_dir / "tool", ".part-", Writing("elf"), nullptr, 0755));
    EXPECT_EQ(m_modeBeforeWriting, 0755u);
    EXPECT_EQ(ModeOf(m_dir / "tool"), 0755u);
}

TEST_F(FileReplace, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    std::string error;
    EXPECT_FALSE(exe::ReplaceFileContents(Target(), ".save-", [](int) { return false; }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(Target()), "old");
    // The one entry is the target; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}

TEST_F(FileReplace, AFolderThatCannotTakeTheTemporaryFileIsNamedInTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into any folder";
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    const bool replaced = exe::ReplaceFileContents(Target(), ".save-", Writing("new"), &error);
    // Write access returns before any check, because TearDown cannot empty the folder without it.
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find(m_dir.string()), std::string::npos) << error;
    EXPECT_EQ(ReadFile(Target()), "old");
}

}  // namespace
