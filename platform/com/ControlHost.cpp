/*
 * Ties a control object to a child window and passes its events to handlers of the parent window.
 * Creating the window sends WM_NCCREATE, which links window, host and control; from then on
 * messages reach the control by a handle look-up, until WM_NCDESTROY undoes the link. In the other
 * direction, an event goes from the control to its site, from there to the map bound to the
 * parent, and the handler's answer comes back. One mutex guards both handle tables and is released
 * before control or handler code runs.
 */
#include "platform/com/ControlHost.h"

#include <map>
#include <mutex>

#include "platform/com/Arguments.h"
#include "platform/com/Utf8.h"
#include "platform/win/Messages.h"

namespace com {
namespace {

constexpr wchar_t kControlWindowClass[] = L"QuorvelControlHost";

// Live hosted controls by window handle, and the event maps of container windows. Looked up
// from any thread; changed on the user-interface thread.
std::mutex g_tablesMutex;
std::map<std::uint32_t, HostedControl*> g_controls;
std::map<std::uint32_t, std::shared_ptr<const EventMap>> g_eventMaps;

EventFailureReporter& FailureReporter() {
    static EventFailureReporter reporter;
    return reporter;
}

void ReportFailure(DISPID dispid, const std::wstring& reason) {
    if (FailureReporter()) FailureReporter()(dispid, reason);
}

}  // namespace

void SetEventFailureReporter(EventFailureReporter reporter) { FailureReporter() = std::move(reporter); }

ControlSite::~ControlSite() = default;

// ---- Control ----

win::LRESULT Control::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

bool Control::Fire(DISPID dispid, std::vector<Variant>& args) { return site_ && site_->Fire(dispid, args); }

// ---- EventMap ----

EventMap& EventMap::On(DISPID dispid, win::UINT firstId, win::UINT lastId, Handler handler) {
    entries_.push_back(Entry{dispid, firstId, lastId, std::nullopt, std::move(handler)});
    return *this;
}

EventMap& EventMap::On(DISPID dispid, win::UINT firstId, win::UINT lastId, std::vector<VARTYPE> params,
                       Handler handler) {
    entries_.push_back(Entry{dispid, firstId, lastId, std::move(params), std::move(handler)});
    return *this;
}

std::optional<bool> EventMap::Route(DISPID dispid, win::UINT controlId, std::vector<Variant>& args) const {
    for (const Entry& entry : entries_) {
        // Both ends of the range are included, and order decides between overlaps: with 10 to 20
        // entered before 15 to 15, control 15 gets the first handler.
        if (entry.dispid != dispid || controlId < entry.firstId || controlId > entry.lastId) continue;
        // Converts in the caller's own vector, and only for the entry that was chosen; a mismatch
        // throws and no later entry is tried.
        if (entry.params) detail::CoerceArguments(args, *entry.params, dispid);
        return entry.handler(controlId, args);
    }
    return std::nullopt;
}

void BindEventMap(win::HWND window, std::shared_ptr<const EventMap> map) {
    std::lock_guard lock(g_tablesMutex);
    // Handles are never reused, so maps of windows that are gone only take room.
    std::erase_if(g_eventMaps, [](const auto& bound) { return !win::IsWindow(win::HWND(bound.first)); });
    if (map) {
        g_eventMaps[window.value] = std::move(map);
    } else {
        g_eventMaps.erase(window.value);
    }
}

std::shared_ptr<const EventMap> FindEventMap(win::HWND window) {
    std::lock_guard lock(g_tablesMutex);
    const auto it = g_eventMaps.find(window.value);
    return it == g_eventMaps.end() ? nullptr : it->second;
}

// ---- HostedControl ----

HostedControl::HostedControl(const Guid& clsid, RefPtr<Control> control, win::UINT id)
    : clsid_(clsid), control_(std::move(control)), object_(control_), id_(id) {}

HostedControl::~HostedControl() { Destroy(); }

std::unique_ptr<HostedControl> HostedControl::Create(const Guid& clsid, win::HWND parent, win::UINT id,
                                                     const win::RECT& rect, bool visible,
                                                     const ClassRegistry& registry) {
    RefPtr<Control> control = DynamicCast<Control>(registry.CreateInstance(clsid));
    if (!control) throw ComError(E_NOINTERFACE, L"class " + clsid.ToString() + L" is no control");

    win::WNDCLASS windowClass;
    windowClass.name = kControlWindowClass;
    windowClass.proc = &HostedControl::ControlWindowProc;
    windowClass.style = win::CS_NOSCROLLBARS;
    win::RegisterClass(windowClass);
    std::unique_ptr<HostedControl> host(new HostedControl(clsid, std::move(control), id));
    const win::DWORD style = win::WS_CHILD | (visible ? win::WS_VISIBLE : 0);
    // The host travels as the creation parameter, and ControlWindowProc attaches it while this
    // call still runs, so hwnd_ is set when OnCreate follows.
    const win::HWND hwnd = win::CreateWindowEx(0, kControlWindowClass, L"", style, rect.left, rect.top, rect.Width(),
                                               rect.Height(), parent, id, host.get());
    if (!hwnd) throw ComError(E_FAIL, L"no window for control " + clsid.ToString());
    // If this throws, the host's destructor takes the window down again.
    host->control_->OnCreate(*host);
    return host;
}

HostedControl* HostedControl::FromHandle(win::HWND hwnd) {
    std::lock_guard lock(g_tablesMutex);
    const auto it = g_controls.find(hwnd.value);
    return it == g_controls.end() ? nullptr : it->second;
}

void HostedControl::Destroy() {
    // WM_NCDESTROY makes Detach clear hwnd_, so a second call, or one after the parent took the
    // window, does nothing.
    if (hwnd_) win::DestroyWindow(hwnd_);
}

bool HostedControl::Fire(DISPID dispid, std::vector<Variant>& args) {
    if (!hwnd_) return false;
    // Looked up for each firing, so a newly bound map counts at once; the shared_ptr keeps this
    // one alive even if its handler binds another.
    const std::shared_ptr<const EventMap> map = FindEventMap(win::GetParent(hwnd_));
    if (!map) return false;
    // The control fired from its own window procedure: an exception would unwind the window layer.
    try {
        return map->Route(dispid, id_, args).value_or(false);
    } catch (const std::exception& error) {
        ReportFailure(dispid, Utf8ToWide(error.what()));
    }
    return false;
}

void HostedControl::Attach(win::HWND hwnd) {
    hwnd_ = hwnd;
    control_->site_ = this;
    std::lock_guard lock(g_tablesMutex);
    g_controls[hwnd.value] = this;
}

void HostedControl::Detach() {
    // From here the control's Fire answers false instead of reaching a host that is going away.
    control_->site_ = nullptr;
    {
        std::lock_guard lock(g_tablesMutex);
        g_controls.erase(hwnd_.value);
    }
    // Cleared last, as the erase above needs the handle.
    hwnd_ = win::kNoWindow;
}

win::LRESULT HostedControl::ControlWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                              win::LPARAM lParam) {
    // Earlier messages find no host and fall to DefWindowProc; WM_NCCREATE carries the host
    // pointer given to CreateWindowEx.
    if (msg == win::WM_NCCREATE) {
        const auto* create = reinterpret_cast<const win::CREATESTRUCT*>(lParam);
        static_cast<HostedControl*>(create->lpCreateParams)->Attach(hwnd);
    }
    HostedControl* host = FromHandle(hwnd);
    if (!host) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    const win::LRESULT result = host->control_->WindowProc(hwnd, msg, wParam, lParam);
    // Comes after the control's own handling of WM_DESTROY, with site and window still set.
    if (msg == win::WM_DESTROY) host->control_->OnDestroy();
    // The last message to the window, so the link is cut only after the control has handled it.
    if (msg == win::WM_NCDESTROY) host->Detach();
    return result;
}

}  // namespace com
