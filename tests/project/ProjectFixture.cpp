/*
 * Gives the project tests a known starting state and the helpers that fill it. SetUp resets the
 * shared model and the start-up globals, which outlive a single test. Add puts a record and its
 * control on a fake page, and AddBoth joins two such records as twins. Save and Read then pass the
 * model through the writer and the reader, while Write puts file text into the scratch folder.
 */
#include "ProjectFixture.h"

#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "platform/com/Utf8.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "project/StartupSettings.h"

namespace project_test {

// ---- ProjectTest ----

void ProjectTest::SetUp() {
    RegisterFakeClasses();
    ResetCommon();
    model().m_hMainWnd = host.hwnd;
    model().m_pFrame = &host;
    g_bCompiledProject = false;
    g_bAsDialog = false;
    g_bAsFullWindowMax = false;
    g_nWindowCX = kDefaultWindowCX;
    g_nWindowCY = kDefaultWindowCY;
    g_bSaveConfigOnClose = false;
    g_strProjectGUID.clear();
}

void ProjectTest::TearDown() {
    ResetCommon();
    win::PumpMessages();
}

int ProjectTest::Add(FakePage& page, bool operate, const com::Guid& guid, const std::wstring& progId, win::RECT box) {
    model().CreateComponentFromRecord(operate ? page.OperateView() : page.DesignView(), operate, progId, guid,
                                      ClassOf(progId));
    // Relies on the new record being the last in the table.
    const int index = static_cast<int>(model().m_Components.size()) - 1;
    ComponentRecord& record = model().m_Components[index];
    record.m_rcBox = box;
    record.m_rcDisplayBox = box;
    record.m_strCaption = operate ? L"Operate" : L"Design";
    record.m_bLabelVisible = operate ? 0 : 1;
    // Without a window the record is given no key here and its control no caption.
    if (record.m_pControl->GetSafeHwnd()) {
        record.m_nKey = record.m_pControl->GetSafeHwnd().ToI4();
        component::SetCaption(*record.m_pControl, record.m_strCaption);
        component::SetKey(*record.m_pControl, record.m_pControl->GetSafeHwnd());
    }
    return index;
}

std::pair<int, int> ProjectTest::AddBoth(FakePage& page, const std::wstring& progId) {
    const com::Guid guid = com::Guid::Create();
    const int operate = Add(page, true, guid, progId, {30, 40, 150, 120});
    // Design boxes lie at negative tops: -120 to -68 is 52 high, and the writer saves that top as
    // 120.
    const int design = Add(page, false, guid, progId, {100, -120, 162, -68});
    // Taken after both Add calls, because a reference held while the table grows could dangle.
    ComponentRecord& record = model().m_Components[design];
    record.m_pTwinControl = model().m_Components[operate].m_pControl;
    // The controls know each other by window handle, so both must exist before either is told.
    component::SetTwin(*record.m_pControl, record.m_pTwinControl->GetSafeHwnd());
    component::SetTwin(*record.m_pTwinControl, record.m_pControl->GetSafeHwnd());
    return {operate, design};
}

void ProjectTest::Link(int first, int firstContact, int second, int secondContact) {
    host.BeginLink(first, firstContact);
    host.JoinContacts(first, second, secondContact);
}

bool ProjectTest::Save(const std::filesystem::path& file) { return CProjectWriter(host).SaveProject(file.wstring()); }

void ProjectTest::Read(const std::filesystem::path& file) { CProjectReader(host).ReadProject(file.wstring()); }

std::filesystem::path ProjectTest::Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder.Path() / name;
    WriteBytes(file, text);
    return file;
}

std::filesystem::path ProjectTest::WritePage(const std::string& components, const std::string& version) {
    // An empty version leaves the attribute out altogether instead of writing an empty one.
    const std::string versionAttribute = version.empty() ? "" : " ProjectXMLVersion=\"" + version + "\"";
    return Write("page.kpx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project" + versionAttribute +
                                 "><Page name=\"P\">" + components + "</Page><Connections/></Project>\n");
}

std::string Utf8(const std::wstring& text) { return com::WideToUtf8(text); }

std::string ClassText(const std::wstring& progId) { return Utf8(ClassOf(progId).ToString()); }

}  // namespace project_test
