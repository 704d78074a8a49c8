/*
 * Switches the placed components between running and stopped, and makes the calls that prepare
 * initialization components, assistants and scripts. A start rebuilds two window lists from the
 * component table, one for scripts and one for the rest; a stop reuses the lists of the last
 * start, so a component placed since then is not told. Scripts start after the other components
 * and stop before them. The remaining methods walk the component table directly and do not use
 * those lists.
 */
#include "model/RunSequencing.h"

#include <utility>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ComponentInterface.h"
#include "model/ControlWindow.h"
#include "model/ProgIds.h"
#include "platform/com/ComError.h"
#include "platform/win/Messages.h"

namespace {

// The caption of a component nobody has named.
constexpr const wchar_t* kUnnamedCaption = L"-.-";

// The order matters: every component of phase 3 is called before the first of phase 2, and phase 1
// comes last.
constexpr int kStartPhases[] = {3, 2, 1};

bool IsAlive(const ComponentRecord& record) { return CCommon::IsControlAlive(record.m_pControl); }

// A start order that cannot be read leaves the one read before, or the default.
void ReadStartOrder(ComponentRecord& record) {
    try {
        record.m_nStartOrder = record.m_pControl->GetProperty(dispid::DISPID_KYN_START_ORDER).ToI4();
    } catch (const com::ComError&) {
        // The order read before stays.
    }
}

// Sends the run state to every component of the list whose window still exists.
void TellRunState(const StartList& list, std::uint8_t run) {
    for (const StartListEntry& entry : list) {
        // The lists hold window handles from the last start, and a component may have been
        // destroyed since.
        if (!win::IsWindow(entry.m_hWnd)) continue;
        win::EnableWindow(entry.m_hWnd, run ? win::TRUE : win::FALSE);
        // SendMessage returns only when the component has handled the message, so each one
        // finishes its switch before the next in the list begins.
        win::SendMessage(entry.m_hWnd, win::WM_KYN_RUN_STATE, run, run);
    }
}

void RegisterWithEditor(ControlWindow& editor, win::HWND window, const std::wstring& caption,
                        const com::DispatchPtr& object) {
    editor.Invoke(dispid::DISPID_KYN_SCRIPT_REGISTER, window.ToI4(), caption, object);
}

bool IsWiredKind(const std::wstring& progId) {
    return progId != kConnectionLinkProgId && progId != kBlockProgId && progId != kGroupBoxProgId;
}

// A named component goes to an assistant through its operate instance when it has one.
bool IsRegisteredInstance(const ComponentRecord& record) {
    // A design instance whose twin is alive is passed over, so the pair is registered once,
    // through the operate instance.
    return record.m_bOperate || !CCommon::IsControlAlive(record.m_pTwinControl);
}

void RegisterWithAssistant(ControlWindow& assistant, const ComponentRecord& peer) {
    if (!peer.m_pControl || !IsWiredKind(peer.m_strProgID)) return;
    ControlWindow& control = *peer.m_pControl;
    try {
        const std::wstring caption = component::GetCaption(control);
        // Held only for the call: the assistant takes its own reference.
        const com::DispatchPtr object = control.GetProperty(dispid::DISPID_KYN_DISPATCH).ToDispatch();
        if (caption.empty() || caption == kUnnamedCaption || !object || !IsRegisteredInstance(peer)) return;
        RegisterWithEditor(assistant, control.GetSafeHwnd(), caption, object);
    } catch (const com::ComError&) {
        // A component that cannot say who it is stays unknown to the assistant.
    }
}

}  // namespace

// Sorts by ascending order with shrinking gaps; the last pass, with gap 1, is a plain insertion
// sort and leaves the list ordered. Equal orders may change places: for 20a, 20b, 10, 30 the gap
// of 2 swaps 20a with 10, and the result is 10, 20b, 20a, 30.
void SortStartList(StartList& list) {
    const int n = static_cast<int>(list.size());
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int u = gap; u < n; ++u)
            // The pair steps back by one, not by the gap; that decides where equal orders end up.
            for (int l = u - gap, r = u; l >= 0 && list[r].m_nOrder < list[l].m_nOrder; --l, --r)
                std::swap(list[l], list[r]);
}

void CRunSequencer::StartStopComponents(std::uint8_t run) {
    // Only the value 1 builds new lists. Any other value takes the second branch and is passed on
    // to the components unchanged.
    if (run == 1) {
        BuildStartLists();
        // The script list is not sorted, so scripts are told in table order.
        SortStartList(m_OrdinaryStartList);
        RunOrdinaryComponents(1);
        RunScriptComponents(1);
    } else {
        RunScriptComponents(run);
        RunOrdinaryComponents(run);
    }
}

void CRunSequencer::BuildStartLists() {
    m_OrdinaryStartList.clear();
    m_ScriptStartList.clear();
    std::vector<ComponentRecord>& components = Common().m_Components;
    for (ComponentRecord& record : components) {
        // Initialization components enter neither list; their run state comes from
        // PostInitializationRunState and AfterProjectLoaded.
        if (!IsAlive(record) || record.m_strProgID == kInitializationProgId) continue;
        ReadStartOrder(record);
        StartList& list = record.m_strProgID == kScriptProgId ? m_ScriptStartList : m_OrdinaryStartList;
        list.push_back({record.m_pControl->GetSafeHwnd(), record.m_nStartOrder, 0, record.m_strCaption});
    }
}

void CRunSequencer::RunOrdinaryComponents(std::uint8_t run) {
    TellRunState(m_OrdinaryStartList, run);
    // The phase calls follow a stop as well as a start, after every listed window has been told
    // its new state.
    InvokeStartPhases();
}

void CRunSequencer::RunScriptComponents(std::uint8_t run) { TellRunState(m_ScriptStartList, run); }

void CRunSequencer::InvokeStartPhases() {
    for (int phase : kStartPhases) InvokeByKeyProperty(phase);
}

void CRunSequencer::InvokeByKeyProperty(int phase) {
    CCommon& model = Common();
    // The size and the record are read anew at each step, so the walk still works if a control's
    // call makes the table grow.
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& record = model.m_Components[i];
        if (record.m_bOperate || !IsAlive(record)) continue;
        ControlWindow& control = *record.m_pControl;
        if (!win::IsWindow(win::GetParent(control.GetSafeHwnd()))) continue;
        // The phase is asked of the control each time, so a component is queried once in each of
        // the three passes and called in the one that matches.
        if (component::GetStartPhase(control) != phase) continue;
        try {
            control.Invoke(dispid::DISPID_KYN_START_PHASE_CALL, std::int32_t{0});
        } catch (const com::ComError&) {
            // A component without the call has nothing to do in this phase.
        }
    }
}

void CRunSequencer::PostInitializationRunState(std::uint8_t run) {
    // Posted rather than sent, so the caller goes on before the initialization components have
    // reacted.
    for (const ComponentRecord& record : Common().m_Components)
        if (record.m_strProgID == kInitializationProgId && IsAlive(record))
            win::PostMessage(record.m_pControl->GetSafeHwnd(), win::WM_KYN_RUN_STATE, run, run);
}

void CRunSequencer::AfterProjectLoaded() {
    CCommon& model = Common();
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& record = model.m_Components[i];
        if (record.m_strProgID != kInitializationProgId || !IsAlive(record)) continue;
        const win::HWND window = record.m_pControl->GetSafeHwnd();
        // The three messages are sent, so each is handled before the next: the component
        // initializes, runs once and is left switched off. The window handle was copied
        // beforehand, so the record is not needed again after the first message.
        win::SendMessage(window, win::WM_KYN_INITIALIZE, 0, 0);
        win::SendMessage(window, win::WM_KYN_RUN_STATE, win::kStateOn, win::kStateOn);
        win::SendMessage(window, win::WM_KYN_RUN_STATE, win::kStateOff, win::kStateOff);
    }
    // Subscribers are served only after all initialization components have been through their on
    // and off messages.
    for (std::size_t i = 0; i < model.m_ChannelSubscribers.size(); ++i)
        model.ServeChannelSubscriber(model.m_ChannelSubscribers[i].m_hWnd);
}

void CRunSequencer::WireAssistants() {
    CCommon& model = Common();
    for (std::size_t a = 0; a < model.m_Components.size(); ++a) {
        ControlWindow* assistant = model.m_Components[a].m_pControl;
        if (model.m_Components[a].m_strProgID != kAssistantProgId || !CCommon::IsControlAlive(assistant)) continue;
        try {
            // This first call names no component. An assistant that fails it is skipped and
            // receives no registrations.
            RegisterWithEditor(*assistant, win::kNoWindow, L"", nullptr);
        } catch (const com::ComError&) {
            continue;
        }
        // The inner loop covers the whole table, so components placed before the assistant are
        // registered as well as later ones.
        for (std::size_t j = 0; j < model.m_Components.size(); ++j)
            RegisterWithAssistant(*assistant, model.m_Components[j]);
    }
}

void CRunSequencer::StartScripts(const ScriptRegistration& registerWithScript) {
    CCommon& model = Common();
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& record = model.m_Components[i];
        // The callback takes the host view by reference, so a script without a view has to be
        // skipped.
        if (record.m_strProgID != kScriptProgId || !IsAlive(record) || !record.m_pHostView) continue;
        try {
            registerWithScript(*record.m_pHostView, static_cast<int>(i));
        } catch (const com::ComError&) {
            // That script runs without the components it could not be told of.
        }
    }
}

win::LRESULT CRunSequencer::OnSortZOrder() {
    CCommon& model = Common();
    StartList list;
    for (std::size_t i = 0; i < model.m_Components.size(); ++i) {
        const ComponentRecord& record = model.m_Components[i];
        if (!IsAlive(record)) continue;
        // Only operate instances bring their stored sort index; all others count as 0 and so sort
        // below an operate instance with a higher index. The table index travels along because
        // sorting loses the record's place.
        list.push_back({record.m_pControl->GetSafeHwnd(), record.m_bOperate ? record.m_nSortIndex : 0,
                        static_cast<int>(i), L""});
    }
    SortStartList(list);
    for (std::size_t position = 0; position < list.size(); ++position) {
        // Each window goes above those raised before it, so the last entry ends on top.
        win::BringWindowToTop(list[position].m_hWnd);
        // Positions are renumbered without gaps: a design instance and operate instances with
        // indexes 7 and 3 get 0, 2 and 1.
        model.m_Components[list[position].m_nIndex].m_nSortIndex = static_cast<int>(position);
    }
    return 0;
}
