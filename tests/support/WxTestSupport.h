// Shared support for tests that need wx and a display (label "display").
//
// Link quorvel_test_support instead of GTest::gtest_main: its main starts wx without showing
// anything, runs the tests on the user-interface thread inside an active wx event loop and shuts
// wx down afterwards. Events from the X server arrive when the test pumps them.
#pragma once

#include <functional>

class wxFrame;

namespace testsupport {

// Handles everything wx has waiting (X events, pending and queued events, idle) and the messages
// queued for the user-interface thread.
void PumpEvents();
// Pumps until the condition holds or about maxMs passed; returns the condition. For events that
// come back from the X server; a test asserts on what arrived, never on how long it took.
bool PumpUntil(const std::function<bool()>& condition, int maxMs = 5000);
// A plain top-level frame at a fixed place, shown and realised on the display.
wxFrame* ShowTestFrame(int x = 50, int y = 50, int width = 400, int height = 300);

}  // namespace testsupport
