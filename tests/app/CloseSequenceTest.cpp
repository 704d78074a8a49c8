/*
 * Tests the order of steps when the main frame closes, without a frame. RecordingHost stands in
 * for the program: it writes each requested action into a list and gives preset answers, and the
 * tests compare that list with the expected one after RunCloseSequence. Tables of small changes to
 * a CloseState cover when the save question is asked, what each answer leads to and which files
 * are deleted. The last tests drive CloseGate directly, which holds back a close that arrives
 * during another close or a modal dialog.
 */
#include "app/CloseSequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/ServiceControls.h"
#include "platform/win/DialogHook.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

// Writes down every step the close asks for, in order, as "Step" or "Step:argument".
class RecordingHost : public CloseHost {
public:
    std::vector<std::wstring> steps;
    // The default answer lets a close that asks go through without saving.
    int answer = win::IDNO;
    bool saveWrites = true;
    std::wstring projectPath = L"/p/plant.kpx";
    std::set<win::UINT> unitsWithEntries;
    std::wstring askedText;

    void SaveConfiguration(const std::wstring& path) override { Add(L"SaveConfiguration", path); }
    int AskToSave(const std::wstring& text) override
    {
        askedText = text;
        Add(L"AskToSave");
        return answer;
    }
    bool SaveProject() override
    {
        Add(L"SaveProject");
        return saveWrites;
    }
    // This and HasUnitEntries are queries and leave no trace in steps, so the expected lists hold
    // actions alone.
    std::wstring ProjectPath() const override { return projectPath; }
    void AddToRecentList(const std::wstring& path) override { Add(L"AddToRecentList", path); }
    void ArmWatchdog() override { Add(L"ArmWatchdog"); }
    void StopWatchdog() override { Add(L"StopWatchdog"); }
    void CloseServer() override { Add(L"CloseServer"); }
    void DeleteFile(const std::wstring& path) override { Add(L"DeleteFile", path); }
    void LeaveRunLayout() override { Add(L"LeaveRunLayout"); }
    void StopComponents() override { Add(L"StopComponents"); }
    bool HasUnitEntries(win::UINT unitId) const override { return unitsWithEntries.count(unitId) > 0; }
    void StopUnit(win::UINT unitId) override { Add(L"StopUnit", std::to_wstring(unitId)); }
    void StopOpcClients() override { Add(L"StopOpcClients"); }
    void ClearWatchPane() override { Add(L"ClearWatchPane"); }
    void ClearLibraryPanes() override { Add(L"ClearLibraryPanes"); }
    void KillTimers() override { Add(L"KillTimers"); }
    void DestroyLogAndPanes() override { Add(L"DestroyLogAndPanes"); }
    void CloseFrame() override { Add(L"CloseFrame"); }

    // Matches the whole entry: a step recorded with an argument is not found by its bare name.
    bool Did(const std::wstring& step) const { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

private:
    // An empty argument leaves the bare step name, without a colon.
    void Add(const std::wstring& step, const std::wstring& argument = {})
    {
        steps.push_back(argument.empty() ? step : step + L":" + argument);
    }
};

// An editor project that the question is asked for.
CloseState ModifiedEditorProject()
{
    CloseState state;
    state.modified = true;
    state.componentCount = 2;
    state.pageCount = 1;
    state.scadaDir = L"/s/";
    return state;
}

// What a completed close of ModifiedEditorProject does after the question and the recent list. The
// scratch files lie under its scadaDir, /s/, and CloseServer is expected twice, before the
// deletions and again after the timers are killed.
const std::vector<std::wstring> kReleaseSteps = {
    L"StopWatchdog",           L"CloseServer",    L"DeleteFile:/s/copy.tmp", L"DeleteFile:/s/copy.xml",
    L"DeleteFile:/s/compare.tmp", L"StopOpcClients", L"ClearWatchPane",      L"ClearLibraryPanes",
    L"KillTimers",             L"CloseServer",    L"DestroyLogAndPanes",     L"CloseFrame",
};

std::vector<std::wstring> Concat(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each change edits a fresh ModifiedEditorProject, so a row shows the effect of one field. The
// lambdas must capture nothing, or they would not convert to a function pointer.
struct QuestionCase {
    const char* name;
    void (*change)(CloseState&);
    bool asked;
};

// The first row is the unchanged base that is asked about; each later row breaks one condition. A
// single component record is not enough: the base has 2, and 1 suppresses the question.
const QuestionCase kQuestionCases[] = {
    {"ModifiedEditorProject", [](CloseState&) {}, true},
    {"NotModified", [](CloseState& s) { s.modified = false; }, false},
    {"OneComponentRecord", [](CloseState& s) { s.componentCount = 1; }, false},
    {"NoPage", [](CloseState& s) { s.pageCount = 0; }, false},
    {"OpenedByTheCompiledStart", [](CloseState& s) { s.startupOpen = true; }, false},
    {"CompiledProject", [](CloseState& s) { s.compiledProject = true; }, false},
};

class SaveQuestion : public testing::TestWithParam<QuestionCase> {};

// Checks the predicate and the whole sequence against the same expectation, so the two cannot
// drift apart. The close completes in each row, because the host answers No where it is asked.
TEST_P(SaveQuestion, IsAskedOnlyForAModifiedEditorProjectWithComponentsAndPages)
{
    CloseState state = ModifiedEditorProject();
    GetParam().change(state);
    RecordingHost host;
    EXPECT_EQ(ShouldAskToSave(state), GetParam().asked);
    EXPECT_EQ(RunCloseSequence(state, host), CloseOutcome::Closed);
    EXPECT_EQ(host.Did(L"AskToSave"), GetParam().asked);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
std::string QuestionCaseName(const testing::TestParamInfo<QuestionCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(States, SaveQuestion, testing::ValuesIn(kQuestionCases), QuestionCaseName);

// With true the text is the bare question; with false the lost-connection message and a line break
// come before it.
TEST(SaveQuestionText, ComesFromTheStringTableWithTheLostConnectionFirstAfterTheWatchdog)
{
    const std::wstring question = LoadResString(IDS_SAVE_CHANGES) + L"?";
    EXPECT_EQ(SaveQuestionText(true), question);
    EXPECT_EQ(SaveQuestionText(false), LoadResString(IDS_SERVER_CONNECTION_LOST) + L".\n" + question);
}

struct AnswerCase {
    const char* name;
    int answer;
    bool saveWrites;
    std::vector<std::wstring> steps;
    CloseOutcome outcome;
};

// No and a successful Yes go on to the recent list and the full release. Cancel and a save that
// wrote nothing end with ArmWatchdog and release nothing, since the frame stays in use.
const AnswerCase kAnswerCases[] = {
    {"No", win::IDNO, true,
     Concat({L"AskToSave", L"AddToRecentList:/p/plant.kpx"}, kReleaseSteps), CloseOutcome::Closed},
    {"YesAndWritten", win::IDYES, true,
     Concat({L"AskToSave", L"SaveProject", L"AddToRecentList:/p/plant.kpx"}, kReleaseSteps), CloseOutcome::Closed},
    {"YesButNothingWritten", win::IDYES, false, {L"AskToSave", L"SaveProject", L"ArmWatchdog"},
     CloseOutcome::StaysOpen},
    {"Cancel", win::IDCANCEL, true, {L"AskToSave", L"ArmWatchdog"}, CloseOutcome::StaysOpen},
};

class SaveAnswer : public testing::TestWithParam<AnswerCase> {};

// Compares the whole list, so an extra, missing or reordered step fails as well as a wrong
// outcome.
TEST_P(SaveAnswer, DecidesWhetherTheFrameCloses)
{
    RecordingHost host;
    host.answer = GetParam().answer;
    host.saveWrites = GetParam().saveWrites;
    EXPECT_EQ(RunCloseSequence(ModifiedEditorProject(), host), GetParam().outcome);
    EXPECT_EQ(host.steps, GetParam().steps);
}

std::string AnswerCaseName(const testing::TestParamInfo<AnswerCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveAnswer, testing::ValuesIn(kAnswerCases), AnswerCaseName);

TEST(RecentList, TakesNeitherTheUntitledNameNorTheBareExtension)
{
    EXPECT_TRUE(BelongsInRecentList(L"/p/plant.kpx"));
    EXPECT_FALSE(BelongsInRecentList(L""));
    EXPECT_FALSE(BelongsInRecentList(L".kpx"));
    EXPECT_FALSE(BelongsInRecentList(LoadResString(IDS_UNTITLED)));

    // The same rule seen through the sequence: the default No lets the close reach the recent list
    // step, where the bare extension must be left out.
    RecordingHost host;
    host.projectPath = L".kpx";
    RunCloseSequence(ModifiedEditorProject(), host);
    EXPECT_FALSE(host.Did(L"AddToRecentList:.kpx"));
}

// A busy program stays open, yet the configuration is saved before that is decided. The exact list
// shows that nothing else happens, neither a question nor a release step.
TEST(CloseWhileBusy, SavesACompiledConfigurationFirstAndThenStaysOpen)
{
    CloseState state;
    state.compiledProject = true;
    state.saveConfigOnClose = true;
    state.startLoaded = true;
    state.busy = true;
    state.configurationPath = L"/c/plant1.kcfg";
    RecordingHost host;
    EXPECT_EQ(RunCloseSequence(state, host), CloseOutcome::StaysOpen);
    EXPECT_EQ(host.steps, std::vector<std::wstring>{L"SaveConfiguration:/c/plant1.kcfg"});

    // A start that read nothing would save an empty project under the right identity.
    state.startLoaded = false;
    RecordingHost unloaded;
    RunCloseSequence(state, unloaded);
    EXPECT_FALSE(unloaded.Did(L"SaveConfiguration:/c/plant1.kcfg"));
}

// Has the same flags as the busy close that saves, plus loadingProject, and expects no step at
// all.
TEST(CloseWhileLoading, DoesNotSaveAHalfReadConfiguration)
{
    CloseState state;
    state.compiledProject = true;
    state.saveConfigOnClose = true;
    state.startLoaded = true;
    state.loadingProject = true;
    state.busy = true;
    RecordingHost host;
    RunCloseSequence(state, host);
    EXPECT_TRUE(host.steps.empty());
}

TEST(CloseWhileRunning, StopsComponentsAndUnitsWithEntriesInOrderBeforeTheOpcClients)
{
    CloseState state;
    state.projectRunning = true;
    RecordingHost host;
    // The set iterates in ascending id order, 33990, 33991, 33994, 33995, while the expected stops
    // run 33995, 33990, 33994, 33991. The order therefore has to come from the close sequence and
    // not from the host.
    host.unitsWithEntries = {IDC_KYN_SPECTR_UNIT, IDC_KYN_VOLTMETER_DC, IDC_KYN_VIBRO_UNIT, IDC_KYN_WATTMETER};
    RunCloseSequence(state, host);

    const auto first = std::find(host.steps.begin(), host.steps.end(), L"LeaveRunLayout");
    const auto opc = std::find(host.steps.begin(), host.steps.end(), L"StopOpcClients");
    ASSERT_NE(first, host.steps.end());
    // Cuts out the steps from LeaveRunLayout up to, but not including, StopOpcClients; a unit
    // stopped after the OPC clients would be missing from it.
    const std::vector<std::wstring> run(first, opc);
    EXPECT_EQ(run, (std::vector<std::wstring>{L"LeaveRunLayout", L"StopComponents", L"StopUnit:33995",
                                              L"StopUnit:33990", L"StopUnit:33994", L"StopUnit:33991"}));
}

struct FileCase {
    const char* name;
    void (*change)(CloseState&);
    const wchar_t* deleted;   // null: nothing beyond the scratch files
};

// The start file rows differ in the path: the .tmp file is deleted, the .kcfg file is kept. The
// extract rows differ in compiledProject as well, and the editor's path stays although it contains
// .tmp.
const FileCase kFileCases[] = {
    {"StartFile", [](CloseState& s) { s.startFilePath = L"/r/plant.tmp"; }, L"DeleteFile:/r/plant.tmp"},
    {"SavedConfigurationIsKept", [](CloseState& s) { s.startFilePath = L"/c/plant1.kcfg"; }, nullptr},
    {"CompiledExtract",
     [](CloseState& s) {
         s.compiledProject = true;
         s.extractedProjectPath = L"/r/plant.tmp";
     },
     L"DeleteFile:/r/plant.tmp"},
    // A user's project whose name holds ".tmp" is never the extract.
    {"EditorProjectWithTmpInItsPath", [](CloseState& s) { s.extractedProjectPath = L"/home/u/x.tmp.kpx"; }, nullptr},
};

class FilesOnClose : public testing::TestWithParam<FileCase> {};

TEST_P(FilesOnClose, AreDeletedOnlyWhereTheProgramMadeThem)
{
    CloseState state;
    state.scadaDir = L"/s/";
    GetParam().change(state);
    RecordingHost host;
    RunCloseSequence(state, host);
    std::vector<std::wstring> deleted;
    // Deletions under /s/ are the scratch files of each close, given by scadaDir above; leaving
    // them out keeps just the deletion that the row is about.
    for (const auto& step : host.steps) {
        if (step.starts_with(L"DeleteFile:") && !step.starts_with(L"DeleteFile:/s/"))
            deleted.push_back(step);
    }
    if (GetParam().deleted)
        EXPECT_EQ(deleted, std::vector<std::wstring>{GetParam().deleted});
    else
        EXPECT_TRUE(deleted.empty());
}

std::string FileCaseName(const testing::TestParamInfo<FileCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Files, FilesOnClose, testing::ValuesIn(kFileCases), FileCaseName);

// A refused BeginClose is remembered, and EndClose reports it by returning true once. The second
// round shows that the report uses it up, so one waiting close does not repeat forever.
TEST(CloseGate, DefersACloseThatArrivesDuringAnotherUntilItEnds)
{
    CloseGate gate;
    ASSERT_TRUE(gate.BeginClose());
    EXPECT_FALSE(gate.BeginClose());
    EXPECT_TRUE(gate.EndClose()) << "the waiting close is due";
    ASSERT_TRUE(gate.BeginClose());
    EXPECT_FALSE(gate.EndClose()) << "nothing waits any more";
}

// Modal dialogs nest: after two EnterModal calls the first ExitModal returns false and the second
// returns true, which is the caller's cue to start the waiting close.
TEST(CloseGate, DefersACloseThatArrivesDuringAModalDialogUntilTheLastDialogEnds)
{
    CloseGate gate;
    gate.EnterModal();
    gate.EnterModal();
    EXPECT_FALSE(gate.BeginClose());
    EXPECT_FALSE(gate.ExitModal());
    EXPECT_TRUE(gate.ExitModal());
    EXPECT_TRUE(gate.BeginClose());
}

// When the last dialog ends inside a running close, ExitModal must not announce the waiting close,
// as that would start one close within another. The request is kept and EndClose reports it.
TEST(CloseGate, ADialogInsideTheCloseHandsTheWaitingCloseToTheCloseEnd)
{
    CloseGate gate;
    ASSERT_TRUE(gate.BeginClose());
    gate.EnterModal();
    EXPECT_FALSE(gate.BeginClose());
    EXPECT_FALSE(gate.ExitModal()) << "never inside the running close";
    EXPECT_TRUE(gate.EndClose());
}

} // namespace
