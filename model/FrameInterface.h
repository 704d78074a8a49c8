// The main frame's operations that every subsystem reaches through the frame: component access
// by index, component alive, begin a link and join two contacts, the message box the model
// needs, and the OPC DA write requests of components. The main frame implements them by forwarding to CCommon; tests use a fake.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Variant.h"

class ControlWindow;

class CFrameInterface {
public:
    virtual ~CFrameInterface() = default;

    virtual ControlWindow* GetComponentControl(int index) = 0;
    virtual bool IsComponentAlive(int index) = 0;
    // Starts a link from a known contact; the frame keeps the contact number for the join.
    virtual void BeginLink(int index, int contact) = 0;
    // Completes the current link with the contact kept by the latest BeginLink. Callers ignore
    // the result.
    virtual int JoinContacts(int first, int second, int secondContact) = 0;
    virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption) = 0;
    // A component's request to write a value to its OPC DA item; the lists are its server, tag
    // and host properties.
    virtual void WriteOpcDaValue(const com::Variant& value, std::uint8_t quality, const std::wstring& servers,
                                 const std::wstring& tags, const std::wstring& hosts) = 0;
};
