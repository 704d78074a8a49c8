// Under a display: a tree of three levels and four columns painted through the paint path, with
// its lines, buttons, the selected row's colour and a cell's text; the header painted by the
// renderer; a drag image; and the in-place combo box as a real wx control.
#include "platform/win/Messages.h"
#include "platform/win/WxBinding.h"
#include "tests/support/WxTestSupport.h"
#include "tests/treelist/TreeListFixture.h"
#include "treelist/TreeList.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cstring>
#include <set>

namespace treelist {
namespace {

// Builds a real tree-list control inside a wx frame, sends it messages, and judges the result by
// pixels, image sizes and child widgets. SetUp makes the columns and the tree, and each test
// starts from the same open branches, selected leaf and focused control. The tree's paint test
// takes an image from PaintOf and compares it with colours and rectangles mostly queried from the
// control itself, while the combo box test drives a wx control through events and keys.
constexpr int kWidth = 400;
constexpr int kHeight = 240;

// Holds the tree in one known state: root and middle are open, closed keeps its child hidden, and
// leaf is the caret. A test that deletes items must not use their handles afterwards.
class TreeListDisplayTest : public ::testing::Test, protected testing::TreeListCalls {
protected:
    void SetUp() override {
        frame = testsupport::ShowTestFrame(50, 50, kWidth + 20, kHeight + 40);
        frameWindow = win::BindWindow(frame, nullptr);
        RegisterTreeListClass();
        control = win::CreateWindowEx(0, kTreeListClassName, L"",
                                      win::WS_CHILD | win::WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                          TVS_LINESATROOT | TVS_EDITLABELS,
                                      0, 0, kWidth, kHeight, frameWindow, 9);
        ASSERT_TRUE(control);
        // The widths add up to 130 + 3 * 90 = 400, which is kWidth, so the columns fill the
        // painted bitmap exactly. Index 9 lies past the end, so each column is appended.
        for (int width : {130, 90, 90, 90}) {
            TreeListColumnInfo info;
            info.mask = LVCF_WIDTH | LVCF_TEXT;
            info.cx = width;
            info.pszText = const_cast<wchar_t*>(L"Столбец");
            ASSERT_GE(Send(TVM_INSERTCOLUMN, 9, reinterpret_cast<LPARAM>(&info)), 0);
        }
        root = Insert(L"Корень", TVI_ROOT);
        middle = Insert(L"Узел", root);
        leaf = Insert(L"Лист", middle);
        closed = Insert(L"Второй", TVI_ROOT);
        Insert(L"Скрытый", closed);
        SetCellText(middle, 2, L"42");
        Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root));
        Send(TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(middle));
        Send(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(leaf));
        win::SetFocus(control);
        testsupport::PumpEvents();
    }
    void TearDown() override {
        // The child goes first, while its parent still exists. wx deletes a top-level window
        // later, from the event loop, so the events are pumped to finish that before the next
        // test.
        win::DestroyWindow(control);
        frame->Destroy();
        testsupport::PumpEvents();
    }

    // The code picks what is measured: 0 for the row, TRUE for the label, TVIR_CELL with the
    // column in the top byte for one cell. The answer overwrites the handle in the same record.
    win::RECT Rect(HTREEITEM h, UINT code = 0) {
        win::RECT r;
        std::memcpy(static_cast<void*>(&r), &h, sizeof(h));   // the item goes in the RECT, as tree views take it
        Send(TVM_GETITEMRECT, code, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Paints a window through WM_PAINT into a bitmap and returns its pixels.
    static wxImage PaintOf(HWND hwnd, int width, int height) {
        wxBitmap bitmap(width, height);
        {
            // The inner block ends the DC's life before the conversion, because wx wants a bitmap
            // released from its DC before it is read. The black fill gives known pixels wherever
            // the control paints nothing.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            const win::HDC hdc = win::AttachDC(&dc);
            win::SendMessage(hwnd, win::WM_PAINT, hdc.ToWParam());
            win::DetachDC(hdc);
        }
        return bitmap.ConvertToImage();
    }
    static COLORREF Pixel(const wxImage& image, int x, int y) {
        return win::RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    // Right and bottom are exclusive. A negative left side is clamped to 0, while the other sides
    // are used as given and have to lie inside the image.
    static int CountColour(const wxImage& image, const win::RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = std::max(0, static_cast<int>(r.left)); x < r.right; ++x) n += Pixel(image, x, y) == colour;
        return n;
    }
    static COLORREF FromWx(const wxColour& c) { return win::RGB(c.Red(), c.Green(), c.Blue()); }

    wxFrame* frame = nullptr;
    HWND frameWindow;
    HTREEITEM root = 0, middle = 0, leaf = 0, closed = 0;
};

TEST_F(TreeListDisplayTest, PaintsLinesButtonsSelectionAndCellText) {
    ASSERT_TRUE(win::WindowFromHandle(control));
    const wxImage image = PaintOf(control, kWidth, kHeight);
    const COLORREF background = static_cast<COLORREF>(Send(TVM_GETBKCOLOR, TVC_BK));
    const COLORREF frameColour = static_cast<COLORREF>(Send(TVM_GETBKCOLOR, TVC_BOXFRAME));
    const COLORREF sign = static_cast<COLORREF>(Send(TVM_GETLINECOLOR));
    const COLORREF face = static_cast<COLORREF>(Send(TVM_GETBKCOLOR, TVC_BOXFACE));

    struct Button { HTREEITEM item; bool plus; };
    for (const Button& b : {Button{root, false}, Button{closed, true}}) {
        const win::RECT r = Rect(b.item);
        const int cx = 7;   // the button centre in the first indent step
        const int middleY = r.top + (r.bottom - r.top) / 2;
        // The box reaches 4 pixels out from its centre, so x = 3 is its frame and x = 5 is on the
        // horizontal bar. The point 2 pixels above the centre tells a plus from a minus.
        EXPECT_EQ(Pixel(image, cx - 4, middleY), frameColour);
        EXPECT_EQ(Pixel(image, cx - 2, middleY), sign);                    // the bar of both signs
        EXPECT_EQ(Pixel(image, cx, middleY - 2), b.plus ? sign : face);    // only a plus stands up
    }
    // The root's line runs down through its descendants' rows, dotted on odd pixel rows.
    const win::RECT leafRow = Rect(leaf);
    // Setting the lowest bit picks an odd row: a top of 30 gives 31, and 31 stays 31. The next row
    // is then even and must show the gap between dots.
    const COLORREF line = Pixel(image, 7, leafRow.top | 1);
    EXPECT_NE(line, background);
    EXPECT_EQ(Pixel(image, 7, (leafRow.top | 1) + 1), background);
    // The selected caret in a focused control: its label on the highlight colour.
    const win::RECT label = Rect(leaf, TRUE);
    EXPECT_GT(CountColour(image, {label.left, leafRow.top, label.left + 30, leafRow.bottom},
                          FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))), 20);
    EXPECT_EQ(CountColour(image, {label.left, Rect(middle).top, label.left + 30, Rect(middle).bottom},
                          FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT))), 0);
    // The text of column 2 is drawn in the text colour.
    const win::RECT cell = Rect(middle, TVIR_CELL | (2u << 24));
    EXPECT_GT(CountColour(image, cell, static_cast<COLORREF>(Send(TVM_GETTEXTCOLOR))), 5);
    EXPECT_EQ(CountColour(image, Rect(leaf, TVIR_CELL | (2u << 24)), static_cast<COLORREF>(Send(TVM_GETTEXTCOLOR))), 0);
}

TEST_F(TreeListDisplayTest, TheHeaderIsAVisibleRenderedWindow) {
    const HWND header = HWND(static_cast<std::uint32_t>(Send(TVM_GETHEADER)));
    wxWindow* window = win::WindowFromHandle(header);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsShownOnScreen());
    win::RECT r;
    win::GetClientRect(header, &r);
    ASSERT_GT(r.Height(), 0);
    const wxImage image = PaintOf(header, r.Width(), r.Height());
    std::set<COLORREF> colours;
    for (int x = 0; x < 120; ++x) colours.insert(Pixel(image, x, r.Height() / 2));
    EXPECT_GT(colours.size(), 2u);   // the button face, its edge and the label's text
}

TEST_F(TreeListDisplayTest, DragImageHoldsTheCell) {
    // wParam names the column and lParam the item. The caller owns the returned image list, hence
    // the delete below.
    auto* list = reinterpret_cast<wxImageList*>(Send(TVM_CREATEDRAGIMAGE, 0, static_cast<LPARAM>(middle)));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetImageCount(), 1);
    int width = 0, height = 0;
    list->GetSize(0, width, height);
    EXPECT_GT(width, 10);
    EXPECT_LE(width, 240);
    EXPECT_LE(height, 32);
    delete list;
    auto* missing = reinterpret_cast<wxImageList*>(Send(TVM_CREATEDRAGIMAGE, 3, static_cast<LPARAM>(leaf)));
    ASSERT_TRUE(missing);   // no cell: "????" four text heights wide
    missing->GetSize(0, width, height);
    // The placeholder is four heights wide with a ceiling of 240: a height of 15 gives 60, and the
    // ceiling takes effect from a height of 61.
    EXPECT_EQ(width, std::min(240, 4 * static_cast<int>(height)));
    delete missing;
    EXPECT_EQ(Send(TVM_CREATEDRAGIMAGE, 0, 9999), 0);
}

TEST_F(TreeListDisplayTest, ComboEditorIsAWxChoiceWithTheList) {
    // The mode starts at bit 8, the column at bit 11 and the separator at bit 17. So 2u << 11
    // means column 2, and the text below splits at its semicolons into three entries.
    const WPARAM packed = (static_cast<WPARAM>(TVAE_LIST) << 8) | (2u << 11) | (static_cast<WPARAM>(L';') << 17);
    ASSERT_EQ(Send(TVM_SETCOLUMNAUTOEDIT, packed, reinterpret_cast<LPARAM>(L"40;42;44")), 1);
    Send(TVM_SETEXTENDEDSTYLE, TLX_CELLSELECT, TLX_CELLSELECT);
    Send(TVM_SELECTCELL, 2, static_cast<LPARAM>(middle));
    Send(win::WM_KEYDOWN, win::VK_RETURN, 1);
    const HWND editor = HWND(static_cast<std::uint32_t>(Send(TVM_GETEDITCONTROL)));
    ASSERT_TRUE(editor);
    wxWindow* host = win::WindowFromHandle(editor);
    ASSERT_TRUE(host);
    wxChoice* choice = nullptr;
    for (wxWindow* child : host->GetChildren()) choice = choice ? choice : dynamic_cast<wxChoice*>(child);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetSelection(), 1);   // the entry equal to the cell's text
    // wx sends no event when code changes the selection, so the event that a user's choice would
    // raise is built by hand. The Return key afterwards commits entry 2, "44", to the cell.
    choice->SetSelection(2);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetInt(2);
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
    win::SendMessage(editor, win::WM_KEYDOWN, win::VK_RETURN, 1);
    EXPECT_EQ(Text(middle, 2), L"44");
}

}  // namespace
}  // namespace treelist
