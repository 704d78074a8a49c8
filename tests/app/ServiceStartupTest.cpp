/*
 * Exercises the creation of the log, path, server and unit controls under a frame window, against
 * classes held in one process-wide registry. Tests call CreateLogAndPathService first and
 * CreateServerAndUnits second, then check Common(), the frame's child windows and the text of the
 * log file. To provoke a failure, a test takes a class out of the registry before the creation;
 * the fixture puts it back afterwards, so tests can share the registry.
 */
#include "app/ServiceStartup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "app/TestFolders.h"
#include "model/CCommon.h"
#include "model/ServiceControls.h"
#include "platform/com/ClassRegistry.h"
#include "platform/services/ServiceClasses.h"
#include "platform/services/Services.h"
#include "platform/services/Folders.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

class NoHandler : public win::MessageHandler {
public:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override
    {
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

// The stand-in services registered once in the program's registry; a test may take one class
// away for its duration.
class ServiceStartup : public testing::Test {
protected:
    // GoogleTest runs this for ServiceStartup and again for the suites derived from it, so the
    // static flag keeps the classes from being registered a second time.
    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered)
            services::RegisterServiceClasses(com::ClassRegistry::Instance());
        registered = true;
    }

    // m_folders is a member and so is constructed before this runs: the environment already points
    // into the test folder when the frame is created.
    void SetUp() override
    {
        ResetCommon();
        m_frame = win::CreateHandlerWindow(&m_handler, win::kNoWindow, 0);
    }
    void TearDown() override
    {
        // The removed class goes back first, since the registry outlives the test and the next one
        // expects it complete. The controls are destroyed before the frame they were created
        // under.
        if (m_removed)
            com::ClassRegistry::Instance().Register(*m_removed);
        WindowsLog().DestroyWindow();
        KynPath().DestroyWindow();
        win::DestroyWindow(m_frame);
        ResetCommon();
    }

    // Keeps the class information before removing it, for TearDown to restore. There is room for
    // one class only, so a second call forgets the first unless the caller has registered that one
    // again.
    void Unregister(const com::Guid& clsid)
    {
        m_removed = com::ClassRegistry::Instance().Find(clsid);
        com::ClassRegistry::Instance().Unregister(clsid);
    }

    // A log file that does not exist reads as an empty string, which the test without a log relies
    // on.
    std::string LogText() const
    {
        std::ifstream in(std::filesystem::path(m_folders.Path()) / "state" / services::kProgramFolder / "quorvel.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ProgramFolders m_folders;
    NoHandler m_handler;
    win::HWND m_frame;
    std::optional<com::ClassInfo> m_removed;
};

TEST_F(ServiceStartup, CreatesAllControlsUnderTheFrameAndReadsTheFolders)
{
    CreateLogAndPathService(m_frame);
    ASSERT_TRUE(CreateServerAndUnits(m_frame));

    EXPECT_TRUE(WindowsLog().GetSafeHwnd());
    EXPECT_TRUE(Common().m_pServer->GetSafeHwnd());
    for (const win::UINT id : kUnitCreationOrder)
        EXPECT_TRUE(win::GetDlgItem(m_frame, id)) << id;
    EXPECT_FALSE(Common().m_strScadaDir.empty());
    EXPECT_EQ(Common().m_strScadaDir, Common().m_strScadaDir2);
    EXPECT_FALSE(Common().m_strConfigDir.empty());
}

struct FailureCase {
    const char* name;
    com::Guid clsid;
    // Starts with a space because it is appended directly to the message text.
    const wchar_t* module;
};

class CreationFailure : public ServiceStartup, public testing::WithParamInterface<FailureCase> {};

TEST_P(CreationFailure, IsLoggedAsAnErrorAndFailsTheCreation)
{
    Unregister(GetParam().clsid);
    CreateLogAndPathService(m_frame);
    EXPECT_FALSE(CreateServerAndUnits(m_frame));

    // The expected part of the log line is tab-separated: level 1 for an error, the result code,
    // then the message with the module name. The missing path service below is logged with level 2
    // instead.
    const std::string line = "\t1\t0xC0020008\t" +
                             services::WideToUtf8(LoadResString(IDS_CANNOT_CREATE_ACTIVEX) + GetParam().module);
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
}

// Both unit classes are expected to be reported under the same module name, so the case names tell
// them apart.
const FailureCase kFailureCases[] = {
    {"Server", services::kChannelServerClsid, L" SRV.ocx"},
    {"UnitOfTheFirstKind", services::kUnitClsid, L" Unit.ocx"},
    {"UnitOfTheSecondKind", services::kUnitClnClsid, L" Unit.ocx"},
};

std::string FailureCaseName(const testing::TestParamInfo<FailureCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Controls, CreationFailure, testing::ValuesIn(kFailureCases), FailureCaseName);

TEST_F(ServiceStartup, AMissingPathServiceIsAWarningAndLeavesTheFoldersEmpty)
{
    Unregister(services::kPathServiceClsid);
    CreateLogAndPathService(m_frame);
    EXPECT_TRUE(CreateServerAndUnits(m_frame));
    EXPECT_TRUE(Common().m_strScadaDir.empty());
    EXPECT_NE(LogText().find("\t2\t0xC0020008\t" +
                             services::WideToUtf8(LoadResString(IDS_CANNOT_CREATE_ACTIVEX) + L" KynPath.ocx")),
              std::string::npos);
}

TEST_F(ServiceStartup, WithoutTheLogNothingIsLoggedAndTheFailureStillCounts)
{
    Unregister(services::kLogClsid);
    CreateLogAndPathService(m_frame);
    // The log class is registered again by hand because m_removed is about to be used for the
    // server class. The log control itself was not created, so the server's failure has nowhere to
    // be written.
    com::ClassRegistry::Instance().Register(*m_removed);
    m_removed.reset();
    Unregister(services::kChannelServerClsid);
    EXPECT_FALSE(CreateServerAndUnits(m_frame));
    EXPECT_EQ(LogText(), "");
}

TEST(UnitRegistries, OnlyTheMeasurementUnitsHaveEntriesToStop)
{
    ResetCommon();
    // The registries start empty, so even a measurement unit has nothing to stop until an entry is
    // added. Filling the DC voltmeter's must not make the AC voltmeter report entries.
    EXPECT_FALSE(HasUnitEntries(IDC_KYN_VOLTMETER_DC));
    Common().m_VoltmeterDCEntries.emplace_back();
    Common().m_SpectrumEntries.emplace_back();
    EXPECT_TRUE(HasUnitEntries(IDC_KYN_VOLTMETER_DC));
    EXPECT_TRUE(HasUnitEntries(IDC_KYN_SPECTR_UNIT));
    EXPECT_FALSE(HasUnitEntries(IDC_KYN_VOLTMETER_AC));
    EXPECT_FALSE(HasUnitEntries(IDC_KYN_FILTER_UNIT));
    ResetCommon();
}

} // namespace
