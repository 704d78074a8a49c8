/*
 * Exercises the log control, the path service and the file-existence function against temporary
 * XDG folders. Some tests call the objects by dispatch through a host, others construct them
 * directly. Log tests compare the records kept in memory with the lines written to disk; path
 * tests compare the answered text with folders built from the same temporary root.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/services/Folders.h"
#include "platform/services/KynFile.h"
#include "platform/services/LogControl.h"
#include "platform/services/PathService.h"
#include "ServiceHost.h"
#include "TempFolders.h"

namespace services {
namespace {

using com::CallMethod;
using com::Variant;
using testing::ScopedXdgFolders;
using testing::ServiceHost;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileServicesTest : public ::testing::Test {
protected:
    ScopedXdgFolders folders_;
};

TEST_F(FileServicesTest, LogRecordsLevelCodeAndTextAndWritesThemToTheStateFolder) {
    ServiceHost host;
    LogControl& log = host.Create<LogControl>(kLogClsid, 0);
    const com::DispatchPtr object = host.Dispatch(log);
    const LogRecord lines[] = {
        {1, 0xC0020008u, L"Невозможно создать ActiveX компонент SRV.ocx"},
        {4, 131288u, L"OPC: подключено"},
        {2, 0xC002000Cu, L"first\nsecond"},
    };
    for (const LogRecord& line : lines) {
        // A code such as 0xC0020008 does not fit a positive 32-bit integer, so it travels as a
        // negative one with the same bits, and the log must turn it back into unsigned. The call
        // itself returns no value.
        EXPECT_TRUE(CallMethod(object, DISPID_KYN_LOG_WRITE, line.level, static_cast<std::int32_t>(line.code), line.text).IsEmpty());
    }
    EXPECT_EQ(log.Records(), std::vector<LogRecord>(std::begin(lines), std::end(lines)));

    EXPECT_EQ(log.File(), folders_.Root() / "state" / kProgramFolder / kLogFileName);
    const std::string file = ReadFile(log.File());
    // The match starts at the tab before the level, so it does not depend on what the line begins
    // with.
    EXPECT_NE(file.find("\t1\t0xC0020008\tНевозможно создать ActiveX компонент SRV.ocx\n"), std::string::npos) << file;
    // 131288 is 2 * 65536 + 216, written as eight hexadecimal digits: 0x000200D8.
    EXPECT_NE(file.find("\t4\t0x000200D8\tOPC: подключено\n"), std::string::npos) << file;
    // A text that spans lines stays one line of the file.
    EXPECT_NE(file.find("\t2\t0xC002000C\tfirst second\n"), std::string::npos) << file;
}

TEST_F(FileServicesTest, LogKeepsTheLatestRecordsOnly) {
    LogControl log(folders_.Root() / "log.txt");
    // Five records too many push out the texts 0 to 4, so the oldest one left is "5" and the last
    // is kKeptRecords + 4.
    for (std::size_t i = 0; i < LogControl::kKeptRecords + 5; ++i) log.Write(4, 0, std::to_wstring(i));
    const std::vector<LogRecord> records = log.Records();
    ASSERT_EQ(records.size(), LogControl::kKeptRecords);
    EXPECT_EQ(records.front().text, L"5");
    EXPECT_EQ(records.back().text, std::to_wstring(LogControl::kKeptRecords + 4));
}

TEST_F(FileServicesTest, LogWithoutAWritableFileStillKeepsItsRecords) {
    // A regular file stands where the log's folder should be, so opening the log fails even for
    // the superuser, whom permission bits would not stop.
    const std::filesystem::path blocker = folders_.Root() / "file";
    std::ofstream(blocker) << "x";
    LogControl log(blocker / "log.txt");
    log.Write(1, 5, L"kept");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].text, L"kept");
}

std::wstring Directory(const com::DispatchPtr& object, const std::wstring& name) {
    // The name is passed by reference, so it needs a variable that lives through the call.
    com::Bstr text = com::WideToBstr(name);
    return CallMethod(object, DISPID_KYN_PATH_DIRECTORY, Variant::ByRef(&text)).ToWString();
}

TEST_F(FileServicesTest, PathServiceAnswersTheProgramFolders) {
    ServiceSettings settings;
    // Configured without a final slash, while the expected answer has one: callers can append a
    // file name directly.
    settings.scadaDir = L"/opt/квор/scada";
    ServiceHost host(settings);
    const com::DispatchPtr object = host.Dispatch(host.Create<PathService>(kPathServiceClsid, 0));

    const std::wstring exeFolder = FolderText(ExecutableFolder());
    const std::wstring configFolder = PathToWide(folders_.Root()) + L"/config/quorvel/";
    const struct {
        const wchar_t* name;
        std::wstring folder;
    } cases[] = {
        {L"DirScada", L"/opt/квор/scada/"},
        {L"InstallLocation", exeFolder},
        {L"DirConfig", configFolder},
        {L"DirUnknown", L""},
        {L"", L""},
    };
    // Unknown and empty names give an empty text, not a failed call.
    for (const auto& c : cases) EXPECT_EQ(Directory(object, c.name), c.folder) << c.name;
    EXPECT_EQ(exeFolder.back(), L'/');
    // The configuration folder has to exist once its path has been given out, not merely be named.
    EXPECT_TRUE(std::filesystem::is_directory(folders_.Root() / "config" / "quorvel"));
}

TEST_F(FileServicesTest, ScadaFolderDefaultsToTheOneBesideTheExecutable) {
    EXPECT_EQ(PathService().Directory(L"DirScada"), FolderText(ExecutableFolder() / "scada"));
}

TEST_F(FileServicesTest, SaveAsStartsWithTheProjectsFileName) {
    ServiceHost host;
    const com::DispatchPtr object = host.Dispatch(host.Create<PathService>(kPathServiceClsid, 0));
    com::Bstr folder = u"/home/op/проекты", name = u"завод", empty;
    // The suggestion is the name alone; the project's folder is not put in front of it.
    EXPECT_EQ(CallMethod(object, DISPID_KYN_PATH_SAVE_AS, Variant::ByRef(&folder), Variant::ByRef(&name), Variant::ByRef(&empty))
                  .ToWString(),
              L"завод");
}

TEST_F(FileServicesTest, FileExistsAnswersOneOnlyForAnExistingPath) {
    const std::filesystem::path file = folders_.Root() / "проект.kpx";
    std::ofstream(file) << "x";
    const std::wstring existing = PathToWide(file);
    const std::wstring missing = PathToWide(folders_.Root() / "нет.kpx");
    EXPECT_EQ(kfFileExistsW(existing.c_str()), 1);
    // A folder counts as an existing path too.
    EXPECT_EQ(kfFileExistsW(PathToWide(folders_.Root()).c_str()), 1);
    EXPECT_EQ(kfFileExistsW(missing.c_str()), 0);
    EXPECT_EQ(kfFileExistsW(L""), 0);
    EXPECT_EQ(kfFileExistsW(nullptr), 0);
}

TEST(FoldersTest, RelativeXdgValuesAreIgnored) {
    ScopedXdgFolders folders;
    // HOME is copied into a string because the setenv below may invalidate the pointer that getenv
    // returns.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_STATE_HOME", "relative/state", 1);
    // HOME points into the temporary root, so the fallback to .local/state gives a path there and
    // not in the user's own home.
    setenv("HOME", folders.Root().c_str(), 1);
    EXPECT_EQ(StateFolder(), folders.Root() / ".local/state" / kProgramFolder);
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace services
