#include "app/MainFrame.h"

namespace {

constexpr char kMainWindowTitle[] = "Quorvel";

} // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, kMainWindowTitle)
{
}
