// The main frame's close, step by step, apart from the windows it acts on: what the close
// decides (save the configuration, refuse while busy, ask to save, which files and units it
// touches) and in which order it asks the frame to act. The frame implements CloseHost; tests
// record the calls.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/win/Win.h"

// What the close reads of the program when it begins.
struct CloseState {
    bool compiledProject = false;
    bool saveConfigOnClose = false;
    bool loadingProject = false;
    bool busy = false;
    bool modified = false;
    std::size_t componentCount = 0;
    std::size_t pageCount = 0;
    bool startupOpen = false;
    // The compiled start read the project it claims; a start that read nothing has no state to save.
    bool startLoaded = false;
    bool watchdogArmed = true;
    bool projectRunning = false;
    std::wstring configurationPath;   // where a compiled project's configuration is saved
    std::wstring scadaDir;            // with its trailing separator
    std::wstring startFilePath;       // what the compiled-project start opened
    std::wstring extractedProjectPath;
};

enum class CloseOutcome { Closed, StaysOpen };

class CloseHost {
public:
    virtual ~CloseHost() = default;

    virtual void SaveConfiguration(const std::wstring& path) = 0;
    // The save question; answers IDYES, IDNO or IDCANCEL.
    virtual int AskToSave(const std::wstring& text) = 0;
    // The Save command; true when the project was written.
    virtual bool SaveProject() = 0;
    virtual std::wstring ProjectPath() const = 0;
    virtual void AddToRecentList(const std::wstring& path) = 0;
    virtual void ArmWatchdog() = 0;
    // Asks the watchdog to end, wakes it and waits for it.
    virtual void StopWatchdog() = 0;
    virtual void CloseServer() = 0;
    // Deletes the file when it exists, read-only or not; failures are ignored.
    virtual void DeleteFile(const std::wstring& path) = 0;
    virtual void LeaveRunLayout() = 0;
    virtual void StopComponents() = 0;
    virtual bool HasUnitEntries(win::UINT unitId) const = 0;
    virtual void StopUnit(win::UINT unitId) = 0;
    virtual void StopOpcClients() = 0;
    virtual void ClearWatchPane() = 0;
    virtual void ClearLibraryPanes() = 0;
    // Timers 0 to 29; the later ones end with the window.
    virtual void KillTimers() = 0;
    virtual void DestroyLogAndPanes() = 0;
    virtual void CloseFrame() = 0;
};

// Files in the scada folder that the clipboard and the merge leave behind.
inline constexpr std::array<const wchar_t*, 3> kScratchFiles = {L"copy.tmp", L"copy.xml", L"compare.tmp"};

// The units told to stop when the frame closes during a run, in this order.
extern const std::array<win::UINT, 6> kCloseUnitStopOrder;

// The question comes only in the editor, for a modified project with more than one component
// record and at least one page that the compiled-project start did not open.
bool ShouldAskToSave(const CloseState& state);
std::wstring SaveQuestionText(bool watchdogArmed);
// Neither empty nor the untitled name nor the bare extension.
bool BelongsInRecentList(const std::wstring& path);

CloseOutcome RunCloseSequence(const CloseState& state, CloseHost& host);

// A close that arrives while another close or a modal dialog runs waits until that ends, so
// that no close runs inside another's question or inside a dialog.
class CloseGate {
public:
    // False when the close must wait; it is then remembered.
    bool BeginClose();
    // True when a close arrived meanwhile and is due now.
    bool EndClose();
    void EnterModal() { ++m_modalDepth; }
    // True when a close waited for this dialog and is due now.
    bool ExitModal();

private:
    bool TakeDeferred();

    bool m_closing = false;
    int m_modalDepth = 0;
    bool m_deferred = false;
};
