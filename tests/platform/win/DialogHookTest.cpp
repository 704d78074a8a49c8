// The dialog hook answers by script and remembers what was asked; no display needed.
#include "platform/win/DialogHook.h"

#include "platform/win/Messages.h"
#include "tests/platform/win/RecordingWindow.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

// A script answers for as long as the object lives. Answers form a queue, so IDCANCEL goes to the
// first box and IDYES to the second.
TEST(DialogScript, MessageBoxReturnsTheScriptedAnswersInOrder) {
    DialogScript script;
    script.Answer(IDCANCEL).Answer(IDYES);
    const std::wstring caption = L"Внимание";
    EXPECT_EQ(MessageBox(kNoWindow, L"Сохранить изменения в проекте?", caption, MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(MessageBox(kNoWindow, L"second", caption, MB_YESNO), IDYES);
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].kind, DialogKind::MessageBox);
    EXPECT_EQ(script.Asked()[0].text, L"Сохранить изменения в проекте?");
    EXPECT_EQ(script.Asked()[0].caption, caption);
    // MB_YESNOCANCEL is 0x03 and MB_ICONQUESTION is 0x20, together 0x23.
    EXPECT_EQ(script.Asked()[0].flags, 0x23u);
    EXPECT_EQ(script.Unanswered(), 0);
    // The queue is empty by now. The box gets IDCANCEL although MB_OK offers no such button, and
    // Unanswered counts it.
    EXPECT_EQ(MessageBox(kNoWindow, L"third", caption, MB_OK), IDCANCEL) << "an empty script cancels";
    EXPECT_EQ(script.Unanswered(), 1);
}

// Save and open dialogs draw on the same queue, so the order of the answers has to match the order
// of the calls.
TEST(DialogScript, FileDialogsGetThePathOrCancel) {
    DialogScript script;
    script.AnswerFile(L"/tmp/plant.kpx").Answer(IDCANCEL);
    FileDialogRequest request;
    request.filter = L"Проект (*.kpx)|*.kpx||";
    request.flags = OFN_OVERWRITEPROMPT;
    std::wstring path = L"unchanged";
    EXPECT_TRUE(GetSaveFileName(kNoWindow, request, &path));
    EXPECT_EQ(path, L"/tmp/plant.kpx");
    path = L"unchanged";
    EXPECT_FALSE(GetOpenFileName(kNoWindow, request, &path));
    EXPECT_EQ(path, L"unchanged") << "a cancelled dialog leaves the path alone";
    ASSERT_EQ(script.Asked().size(), 2u);
    EXPECT_EQ(script.Asked()[0].kind, DialogKind::SaveFile);
    EXPECT_EQ(script.Asked()[1].kind, DialogKind::OpenFile);
    EXPECT_EQ(script.Asked()[0].file.filter, request.filter);
}

TEST(DialogScript, PopupMenuReturnsOrPostsTheChosenCommand) {
    SetUserInterfaceThread();
    wintest::RecordingWindow owner;
    HWND hwnd = CreateHandlerWindow(&owner, kNoWindow, 0);
    DialogScript script;
    // One answer for each call below: the first is returned, the second posted, and 0 means that
    // nothing was chosen.
    script.Answer(1025).Answer(1030).Answer(0);
    const std::vector<MenuItem> menu = {{1025, L"Свойства"}, {0, L"", MF_SEPARATOR}, {1030, L"Удалить", MF_GRAYED}};
    // With TPM_RETURNCMD the result is the command itself and nothing is posted to the owner.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 20, hwnd), 1025u);
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 10, 20, hwnd));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_LEFTALIGN, 10, 20, hwnd)) << "dismissed";
    // The chosen command was posted, not sent, so the owner sees it only once the queue is pumped.
    // Exactly one WM_COMMAND shows that neither the first nor the dismissed menu posted any.
    PumpMessages();
    const auto commands = owner.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 1030);
    EXPECT_EQ(script.Asked()[0].menu.size(), 3u);
    EXPECT_EQ(script.Asked()[0].at, (POINT{10, 20}));
    DestroyWindow(hwnd);
}

TEST(DialogScript, ModalDialogsAreNotShownAndTheHandlerComesBack) {
    bool shown = false;
    {
        DialogScript outer;
        {
            DialogScript inner;
            inner.Answer(IDOK);
            // The callback stands for showing the dialog; the script answers in its place, so
            // shown has to stay false. The dialog's number, 316, is recorded as the request's
            // flags.
            EXPECT_EQ(RunModalDialog(kNoWindow, 316, L"configuration", [&] { shown = true; return 0L; }), IDOK);
            EXPECT_EQ(inner.Asked()[0].flags, 316u);
        }
        // The inner script has been destroyed, so requests go to the outer one again.
        outer.Answer(IDNO);
        EXPECT_EQ(MessageBox(kNoWindow, L"x", L"", MB_YESNO), IDNO);
        EXPECT_EQ(outer.Asked().size(), 1u) << "the inner script took its own request";
    }
    EXPECT_FALSE(shown);
}

}  // namespace
