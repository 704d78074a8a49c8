// Run sequencing: how the components of the model learn that the project starts or stops. A
// start tells the ordinary components in their start order, runs the start phases 3, 2 and 1 and
// then tells the script components; a stop tells the same components of the last start, scripts
// first. "KYN.Initialization.1" components are kept out of the start lists and told apart. Also
// here: the pulses after a load, the wiring of assistants and scripts at a start and the z-order
// pass of the component windows by sort index.
//
// The main frame owns one CRunSequencer and forwards its run command, its project-loaded steps and
// WM_APP_SORT_ZORDER to it. Everything works on Common() on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Win.h"

class HostView;

struct StartListEntry {
    // A handle, not the control: a control destroyed between a start and its stop is skipped.
    win::HWND m_hWnd;
    int m_nOrder = 0;
    int m_nIndex = 0;   // the record's index in the z-order pass; 0 in the start lists
    std::wstring m_strCaption;
};
using StartList = std::vector<StartListEntry>;

// Ascending by order with the gap-halving shell sort the program has always used; equal orders
// do not keep their list order (30, 20, 20, 10 for A, B, C, D sorts to D, C, B, A).
void SortStartList(StartList& list);

// Registers the named components of the view with the script component at the record index.
using ScriptRegistration = std::function<void(HostView& view, int index)>;

class CRunSequencer {
public:
    // 1 starts: the start lists are built again and sorted, then told. Any other value stops
    // the components of the last start.
    void StartStopComponents(std::uint8_t run);
    void RunOrdinaryComponents(std::uint8_t run);
    void RunScriptComponents(std::uint8_t run);
    // One start phase: the design instances whose phase (DISPID 252) it is are called (250).
    void InvokeByKeyProperty(int phase);
    // Phases 3, 2 and 1, as after a load and at every start and stop.
    void InvokeStartPhases();
    // Posts the run state to every live "KYN.Initialization.1" component.
    void PostInitializationRunState(std::uint8_t run);

    // Pulses the initialisation components and sends the channel list to its subscribers.
    void AfterProjectLoaded();
    // Resets every assistant and registers each named component with it once.
    void WireAssistants();
    void StartScripts(const ScriptRegistration& registerWithScript);

    // Stacks the component windows by sort index, the highest on top, and numbers the sort
    // indexes 0, 1, 2 ... in that order. Returns 0, as the message handler.
    win::LRESULT OnSortZOrder();

private:
    void BuildStartLists();

    StartList m_OrdinaryStartList;
    StartList m_ScriptStartList;
};
