// A window handler for the tests that writes down every message it gets.
#pragma once

#include "platform/win/Messages.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace wintest {

// Records every message that reaches a window and lets a test script the answers. WindowProc logs
// first, then runs the reply set for that message or, without one, the default handling.
struct Received {
    win::HWND hwnd;
    win::UINT msg = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
    bool onUserInterfaceThread = false;
};

class RecordingWindow : public win::MessageHandler {
public:
    using Reply = std::function<win::LRESULT(win::HWND, win::WPARAM, win::LPARAM)>;

    win::LRESULT WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        // Logged before the reply runs, so messages that a reply sends in turn stand after the one
        // that caused them.
        log.push_back(Received{hwnd, msg, wParam, lParam, win::IsUserInterfaceThread()});
        // A reply replaces the default handling altogether; its result goes back to the sender.
        if (auto it = replies.find(msg); it != replies.end()) return it->second(hwnd, wParam, lParam);
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }

    // The messages received, in order, leaving out the given ones.
    std::vector<win::UINT> Messages(const std::vector<win::UINT>& ignored = {}) const {
        std::vector<win::UINT> out;
        for (const Received& r : log)
            if (std::find(ignored.begin(), ignored.end(), r.msg) == ignored.end()) out.push_back(r.msg);
        return out;
    }

    // Returns copies, which stay valid when the log grows or is cleared.
    std::vector<Received> Of(win::UINT msg) const {
        std::vector<Received> out;
        for (const Received& r : log)
            if (r.msg == msg) out.push_back(r);
        return out;
    }

    std::vector<Received> log;
    std::map<win::UINT, Reply> replies;
};

}  // namespace wintest
