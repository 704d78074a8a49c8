/*
 * Turns typed calls into property reads, property writes and method calls on a ControlWindow, each
 * picked by its DISPID. The getters go through GetInt and GetText, which test for a window first
 * and turn a com::ComError into a plain return value. The setters and methods have no such guard,
 * so an error passes straight to the caller. A channel list takes several calls in order:
 * BeginChannels, then AddChannel and NotifyChannelGroup as the channels come, then EndChannels.
 */
#include "model/ComponentInterface.h"

#include "model/ComponentDispids.h"
#include "platform/com/ComError.h"

namespace component {
namespace {

// One value stands for both a missing window and a failed read, so the caller cannot tell the two
// apart.
int GetInt(const ControlWindow& control, com::DISPID id) {
    if (!control.GetSafeHwnd()) return ControlWindow::kNoAnswer;
    try {
        return control.GetProperty(id).ToI4();
    } catch (const com::ComError&) {
        return ControlWindow::kNoAnswer;
    }
}

// A control whose text is really empty gives the same result as one that failed to answer.
std::wstring GetText(const ControlWindow& control, com::DISPID id) {
    if (!control.GetSafeHwnd()) return {};
    try {
        return control.GetProperty(id).ToWString();
    } catch (const com::ComError&) {
        return {};
    }
}

}  // namespace

int GetWidth(const ControlWindow& control) { return GetInt(control, dispid::DISPID_KYN_WIDTH); }
int GetHeight(const ControlWindow& control) { return GetInt(control, dispid::DISPID_KYN_HEIGHT); }
int GetStartPhase(const ControlWindow& control) { return GetInt(control, dispid::DISPID_KYN_START_PHASE); }
std::wstring GetCaption(const ControlWindow& control) { return GetText(control, dispid::DISPID_KYN_CAPTION); }
std::wstring GetHelpString(const ControlWindow& control) {
    return GetText(control, dispid::DISPID_KYN_HELP_STRING);
}

void SetLeft(ControlWindow& control, int left) { control.SetProperty(dispid::DISPID_KYN_LEFT, left); }
void SetTop(ControlWindow& control, int top) { control.SetProperty(dispid::DISPID_KYN_TOP, top); }
// Window handles cross the dispatch interface as 32-bit integers; ToI4 is the counterpart of
// HWND::FromI4.
void SetKey(ControlWindow& control, win::HWND key) { control.SetProperty(dispid::DISPID_KYN_KEY, key.ToI4()); }
void SetTwin(ControlWindow& control, win::HWND twin) {
    control.SetProperty(dispid::DISPID_KYN_TWIN, twin.ToI4());
}
void SetCaption(ControlWindow& control, const std::wstring& caption) {
    control.SetProperty(dispid::DISPID_KYN_CAPTION, caption);
}

int Link(ControlWindow& control, win::HWND own, int ownContact, win::HWND peer, int peerContact) {
    return control.Invoke(dispid::DISPID_KYN_LINK, own.ToI4(), ownContact, peer.ToI4(), peerContact).ToI4();
}

void BeginChannels(ControlWindow& control) { control.Invoke(dispid::DISPID_KYN_CHANNELS_BEGIN); }

void AddChannel(ControlWindow& control, const ServerChannel& channel) {
    control.Invoke(dispid::DISPID_KYN_ADD_CHANNEL, channel.id, channel.name, channel.text, channel.first,
                   channel.second, channel.value);
}

void NotifyChannelGroup(ControlWindow& control, int group1, int group2, int group3) {
    control.Invoke(dispid::DISPID_KYN_CHANNEL_GROUP, group1, group2, group3);
}

void EndChannels(ControlWindow& control) { control.Invoke(dispid::DISPID_KYN_CHANNELS_END); }

}  // namespace component
