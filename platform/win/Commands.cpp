// WM_COMMAND routing with update handlers, and accelerator tables.
#include "platform/win/Messages.h"

#include <algorithm>

namespace win {

namespace {

// The first entry that covers the id, in the order they were added.
template <typename Entries>
auto FirstCovering(const Entries& entries, UINT id) {
    return std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e.Covers(id); });
}

}  // namespace

// A single id is stored as the range id..id, so both kinds of registration share one list and one
// lookup.
void CommandRouter::On(UINT id, Handler handler) { OnRange(id, id, std::move(handler)); }

void CommandRouter::OnRange(UINT firstId, UINT lastId, Handler handler) {
    // Entries are appended and none is replaced. The earliest covering entry wins: after 100..199,
    // a later handler for 150 is not reached.
    handlers_.push_back(Entry{firstId, lastId, std::move(handler), {}});
}

void CommandRouter::OnUpdate(UINT id, UpdateHandler handler) { OnUpdateRange(id, id, std::move(handler)); }

void CommandRouter::OnUpdateRange(UINT firstId, UINT lastId, UpdateHandler handler) {
    updates_.push_back(Entry{firstId, lastId, {}, std::move(handler)});
}

bool CommandRouter::HasHandler(UINT id) const { return FirstCovering(handlers_, id) != handlers_.end(); }

CommandState CommandRouter::QueryState(UINT id) const {
    CommandState state;
    auto update = FirstCovering(updates_, id);
    if (update == updates_.end()) {
        // Without an update handler a command is enabled exactly when something handles it.
        state.enabled = HasHandler(id);
        return state;
    }
    // The update handler replaces the default rule: it starts from a fresh CommandState, and what
    // it leaves in enabled decides.
    update->update(id, state);
    return state;
}

bool CommandRouter::Execute(UINT id) const {
    auto entry = FirstCovering(handlers_, id);
    // The state is queried again at each execution, so a disabled command returns false without
    // running its handler.
    if (entry == handlers_.end() || !QueryState(id).enabled) return false;
    entry->handler(id);
    return true;
}

AcceleratorTable::AcceleratorTable(std::vector<ACCEL> entries) : entries_(std::move(entries)) {}

WORD AcceleratorTable::Translate(UINT virtualKey, bool shift, bool control, bool alt) const {
    for (const ACCEL& accel : entries_) {
        if (!(accel.fVirt & FVIRTKEY) || accel.key != virtualKey) continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (bool(accel.fVirt & FSHIFT) == shift && bool(accel.fVirt & FCONTROL) == control &&
            bool(accel.fVirt & FALT) == alt)
            return accel.cmd;
    }
    return 0;
}

bool AcceleratorTable::TranslateAccelerator(HWND target, const MSG& msg, const CommandRouter& router) const {
    // Keys pressed while Alt is held arrive as WM_SYSKEYDOWN, so Alt combinations need the second
    // message.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // GetKeyState sets the top bit for a pressed key, which makes the result negative.
    const auto down = [](int key) { return GetKeyState(key) < 0; };
    const WORD command = Translate(static_cast<UINT>(msg.wParam), down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU));
    if (command == 0 || !router.QueryState(command).enabled) return false;
    // The 1 in the high word marks an accelerator as the source; a menu choice carries 0 there.
    SendMessage(target, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return true;
}

}  // namespace win
