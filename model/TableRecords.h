// Records of CCommon's other tables: pages, the library index and ignore list, the library
// categories, the channel subscribers, the unit exchange buffers and the measurement registries.
// They are plain values; the operations on them live with the code that fills them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/UnitExchange.h"
#include "platform/win/Win.h"

class CChildFrame;
class CQuorvel2View;
class CQuorvel2ViewOperate;
class CQuorvel2Doc;
class CBasic;

inline constexpr win::COLORREF kDefaultPageBackColor = 0xF0FBFF;
inline constexpr win::COLORREF kDefaultPageGridColor = 0xC0C0C0;

struct PageRecord {
    CChildFrame* m_pFrame = nullptr;
    CQuorvel2View* m_pDesignView = nullptr;
    CQuorvel2ViewOperate* m_pOperateView = nullptr;
    CBasic* m_pView = nullptr;
    CQuorvel2Doc* m_pDocument = nullptr;
    win::RECT m_rcBounds;
    std::wstring m_strName;
    int m_hFrameWnd = 0;
    win::COLORREF m_crBackColor = kDefaultPageBackColor;
    win::COLORREF m_crGridColor = kDefaultPageGridColor;
    std::uint8_t m_bVisibleAtStart = 0;
    std::uint8_t m_bGrid = 1;
};

// One record of the library index, and of the ignore list (same layout).
struct LibraryInfoRecord {
    std::uint8_t m_bOperate = 0;
    std::uint8_t m_bDesign = 0;
    int m_nNumber = 0;   // the category number; for the ignore list the first token
    int m_nIcon = 0;     // icon resource id of a category
    std::wstring m_strName;
    std::wstring m_strProgID;   // "ROOT" marks a category
    std::wstring m_strHelp;
    int m_nReserved = 0;
};
using IgnoreEntry = LibraryInfoRecord;

struct LibraryCategory {
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    int m_nNumber = 0;
    std::wstring m_strName;
    void* m_hTreeItem = nullptr;
};

struct ChannelSubscriber {
    win::HWND m_hWnd;
    int m_nReserved = 0;
};

// The record a unit control fills with its data; the unit writes it, so its layout is the
// units' interface.
using services::ExchangeBuffer;

struct VibrometerEntry {
    int p0 = -1;
    std::wstring text;
    int p7 = 0;
    int p2 = 0;
    int p1 = 0;
    int extra = 0;
    int window = 0;
};

struct VoltmeterDCEntry {
    int p0 = -1;
    int p1 = 0;
    int extra = 0;
    int window = 0;
    std::wstring text;
};

struct VoltmeterACEntry {
    int p0 = -1;
    std::wstring text;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    int extra = 0;
    int window = 0;
};

struct WattMeterParameter {
    int p0 = 0;
    int p1 = 1;
    std::wstring text1;
    std::wstring text2;
    int p2 = 0;
    int p3 = 0;
    int extra = 0;
    int window = 0;
};

struct SyncEntry {
    int extra = 0;
    int window = 0;
    std::wstring text1;
    std::wstring text2;
    int p2 = 9600;
};

struct SignalRecord {
    float p3 = 1.0f;
    int p28 = 0;
    int p4 = 2;
    int p10 = 1;
    int p11 = 2;
    int p14 = 1;
    std::uint8_t flag = 0;
    int p1 = 0;
    int p8 = 0;
    float p27 = 0.0f;
    int p20 = 0;
    int p21 = 0;
    float p22 = 100.0f;
    int p13 = 2;
    int p9 = 0;
};
