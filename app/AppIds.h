// The main frame's and the application's numbers: timers, commands and the ids of the creation.
#pragma once

#include "platform/win/Win.h"

// Timers of the main frame.
inline constexpr win::UINT IDT_AUTOSAVE = 18;
inline constexpr win::UINT IDT_COMPILED_START = 23;
inline constexpr win::UINT IDT_STATUS = 26;
inline constexpr win::UINT IDT_PAGE_CHECK = 27;
inline constexpr win::UINT IDT_SHOW_FRAME = 29;
inline constexpr win::UINT IDT_AFTER_OPEN = 31;
inline constexpr win::UINT IDT_SERVE_CHANNELS = 33;
inline constexpr win::UINT IDT_TITLE = 34;
// The close stops the timers up to this id; the later ones end with the window.
inline constexpr win::UINT kLastTimerStoppedOnClose = 29;

inline constexpr win::UINT kAutosavePeriodMs = 300000;
inline constexpr win::UINT kCompiledStartPeriodMs = 50;
inline constexpr win::UINT kShowFramePeriodMs = 500;
inline constexpr win::UINT kServeChannelsPeriodMs = 100;
inline constexpr win::UINT kTitlePeriodMs = 1000;
inline constexpr win::UINT kStatusPeriodMs = 500;
inline constexpr win::UINT kSplashDurationMs = 5000;

// Commands.
inline constexpr win::UINT ID_FILE_NEW = 57600;
inline constexpr win::UINT ID_FILE_OPEN = 57601;
inline constexpr win::UINT ID_FILE_SAVE = 32811;
inline constexpr win::UINT ID_FILE_SAVE_AS = 32854;
inline constexpr win::UINT ID_RUN_STOP = 32776;
inline constexpr win::UINT ID_HELP_FINDER = 57664;
// The design view's context menu and F1 reach the help through this one.
inline constexpr win::UINT ID_HELP_TOPIC = 32829;
inline constexpr win::UINT ID_CLOSE_ALL_WINDOWS = 32814;
inline constexpr win::UINT ID_APP_EXIT_PROGRAM = 32856;

