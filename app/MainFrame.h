// The program's main window. For now a plain top-level frame titled "Quorvel"; closing it ends
// the program.
#pragma once

#include <wx/frame.h>

class CMainFrame : public wxFrame {
public:
    CMainFrame();
};
