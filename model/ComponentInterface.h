// Typed calls of the component dispatch interface (ComponentDispids.h). Getters answer
// ControlWindow::kNoAnswer when the control has no window or does not answer; setters and
// methods throw com::ComError, which the caller catches and then skips that component.
#pragma once

#include <string>

#include "model/ControlWindow.h"
#include "platform/win/Win.h"

namespace component {

int GetWidth(const ControlWindow& control);
int GetHeight(const ControlWindow& control);
int GetStartPhase(const ControlWindow& control);
// Empty when the control gives no answer.
std::wstring GetCaption(const ControlWindow& control);
std::wstring GetHelpString(const ControlWindow& control);

void SetLeft(ControlWindow& control, int left);
void SetTop(ControlWindow& control, int top);
void SetKey(ControlWindow& control, win::HWND key);
void SetTwin(ControlWindow& control, win::HWND twin);
void SetCaption(ControlWindow& control, const std::wstring& caption);

// DISPID 228: a link joins the own contact to the peer's.
int Link(ControlWindow& control, win::HWND own, int ownContact, win::HWND peer, int peerContact);

// The channel list of the channel server (DISPIDs 241, 240, 245, 242).
struct ServerChannel {
    int id = 0;
    std::wstring name;
    std::wstring text;
    float first = 0;
    float second = 0;
    int value = 0;
};
void BeginChannels(ControlWindow& control);
void AddChannel(ControlWindow& control, const ServerChannel& channel);
void NotifyChannelGroup(ControlWindow& control, int group1, int group2, int group3);
void EndChannels(ControlWindow& control);

}  // namespace component
