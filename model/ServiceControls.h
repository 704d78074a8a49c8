// Wrappers of the hidden service controls: the channel server (CDSRV), the two kinds of unit
// (CDUnit, CDUnitCln), the log (CDWindowslog) and the path service (CDKynPath). Each creates its
// control from its own class id as a child of the main frame. Without a window the getters
// answer kNoAnswer (texts: empty) and the other calls do nothing; with a window a failing call
// throws com::ComError.
//
// Arguments that point to a block of the caller's memory travel as buffer handles
// (com::BufferHandles); single out values are by-reference arguments. The class ids and method
// numbers are those of platform/services/ServiceClasses.h, which the stand-ins answer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/ControlWindow.h"
#include "platform/com/Guid.h"
#include "platform/services/ServiceClasses.h"

// A hidden control of one class.
class ServiceControl : public ControlWindow {
public:
    explicit ServiceControl(const com::Guid& clsid) : clsid_(clsid) {}
    // Hidden unless asked otherwise, with an empty rectangle.
    bool Create(win::HWND parent, win::UINT id, bool visible = false);

protected:
    template <class... Args>
    int CallInt(com::DISPID dispid, Args&&... args) {
        if (!GetSafeHwnd()) return kNoAnswer;
        return Invoke(dispid, std::forward<Args>(args)...).ToI4();
    }
    template <class... Args>
    double CallReal(com::DISPID dispid, Args&&... args) {
        if (!GetSafeHwnd()) return kNoAnswer;
        return Invoke(dispid, std::forward<Args>(args)...).ToR8();
    }
    template <class... Args>
    std::wstring CallText(com::DISPID dispid, Args&&... args) {
        if (!GetSafeHwnd()) return {};
        return Invoke(dispid, std::forward<Args>(args)...).ToWString();
    }

private:
    com::Guid clsid_;
};

inline constexpr win::UINT IDC_KYN_SERVER = 33999;
inline constexpr win::UINT IDC_KYN_FILTER_UNIT = 33998;
inline constexpr win::UINT IDC_KYN_FORMULA_UNIT = 33997;
inline constexpr win::UINT IDC_KYN_VOLTMETER_DC = 33995;
inline constexpr win::UINT IDC_KYN_VIBRO_UNIT = 33994;
inline constexpr win::UINT IDC_KYN_VOLTMETER_AC = 33993;
inline constexpr win::UINT IDC_KYN_SYNC_UNIT = 33992;
inline constexpr win::UINT IDC_KYN_SPECTR_UNIT = 33991;
inline constexpr win::UINT IDC_KYN_WATTMETER = 33990;

class CDSRV : public ServiceControl {
public:
    static constexpr com::Guid kClsid = services::kChannelServerClsid;
    CDSRV() : ServiceControl(kClsid) {}

    int Open();
    int Close();
    int GetChannelCount();
    float GetChannelFloat1(int channel);
    float GetChannelFloat2(int channel);
    std::wstring GetChannelName(int channel);
    std::wstring GetChannelText(int channel);
    int GetGroupKey1(int channel);
    int GetGroupKey2(int channel);
    int GetChannelInt(int channel);
    // The channel id goes to *id; the result is the call's answer.
    int GetChannelId(int channel, std::int32_t* id);
    std::wstring GetInputName(int channel);
    int Watchdog(int value);
    double GetChannelValue(int channel);
    int ReadBlock(int channel, int count, double threshold, int mode, std::int32_t bufferHandle);
    int GetComponentState();
    int GetInstanceNumber();
};

class CDUnit : public ServiceControl {
public:
    static constexpr com::Guid kClsid = services::kUnitClsid;
    CDUnit() : ServiceControl(kClsid) {}

    int Reset();
    int ReadData(std::int32_t* first, std::int32_t bufferHandle, std::int32_t* last);
    int SetConfiguration(const std::wstring& name);
    int SetParam(int number, double value);
    int SetServiceMode(std::int16_t flag);
    int SetNamedParam(int number, const std::wstring& text, double value);
};

class CDUnitCln : public ServiceControl {
public:
    static constexpr com::Guid kClsid = services::kUnitClnClsid;
    CDUnitCln() : ServiceControl(kClsid) {}

    int SetConfiguration(const std::wstring& name);
    int Reset();
    int SetServiceMode(std::int16_t flag);
    int ReadData(std::int32_t exchangeBufferHandle);
    int SetText(int number, const std::wstring& text);
    int SetParam(int number, int value);
    // The size of one data record goes to *size.
    int GetRecordSize(std::uint32_t* size);
};

// Log levels and event codes of the log control.
inline constexpr int kLogHostReachable = 0;
inline constexpr int kLogError = 1;
inline constexpr int kLogWarning = 2;
inline constexpr int kLogInformation = 4;
inline constexpr std::uint32_t kLogProgramError = 0xC0020008;
inline constexpr std::uint32_t kLogOpcError = 0xC002000C;
inline constexpr std::uint32_t kLogOpcInformation = 131288;

class CDWindowslog : public ServiceControl {
public:
    static constexpr com::Guid kClsid = services::kLogClsid;
    CDWindowslog() : ServiceControl(kClsid) {}

    // Nothing without a window.
    void Write(int level, std::uint32_t code, const std::wstring& text);
};

class CDKynPath : public ServiceControl {
public:
    static constexpr com::Guid kClsid = services::kPathServiceClsid;
    CDKynPath() : ServiceControl(kClsid) {}

    // "DirScada", "InstallLocation" or "DirConfig"; empty without a window.
    std::wstring GetDirectory(const std::wstring& name);
    std::wstring SaveAs(std::wstring& first, std::wstring& second, std::wstring& third);
};

// The two program-wide wrappers that live outside CCommon.
CDWindowslog& WindowsLog();
CDKynPath& KynPath();
