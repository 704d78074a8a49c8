// CQuorvel2Doc: the document side of the program. Opening a document (a path on the command
// line, the recent list, a dropped file) reads nothing: it only queues the path and asks the
// main frame to open it, so that the file is read once, by the frame. Paths are taken in the
// order they came, so that none is lost when two arrive before the frame gets to them.
#pragma once

#include <optional>
#include <string>

class CQuorvel2Doc {
public:
    // Queues the path and posts WM_APP_OPEN_PROJECT to the main window when there is one; the
    // path becomes the current project path once the open has read it. Always succeeds.
    static bool OnOpenDocument(const std::wstring& path);
    // The oldest path not yet opened.
    static std::optional<std::wstring> TakeOpenedPath();
};
