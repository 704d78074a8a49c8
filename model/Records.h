// The plain records of the model's tables: one ComponentRecord per placed component instance with
// its 100 ContactRecord slots, one LinkRecord per link, one LibraryEntry per library item, the
// SelectionEntry the views build from a record and the template records of the filter and formula
// registries.
//
// All of them are values: copies copy every field. A ComponentRecord's control, icon pixels and
// reserved object are owned by the table that holds the record, never by the record itself: a
// copy carries the same pointers and no record destructor frees them. CCommon::DestroyComponent
// frees them once and clears the pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/SignalTypes.h"
#include "platform/com/Guid.h"
#include "platform/win/Win.h"

class ControlWindow;
class HostView;

// Number of contact slots of a component; contact number k lives in slot k - 1.
inline constexpr int kContactSlots = 100;
// The one rule for a contact number, wherever one arrives from a file, a paste or an event.
inline constexpr bool IsContactNumber(int number) { return number >= 1 && number <= kContactSlots; }
// Control id of the component at table index 0; index i has IDC_KYN_FIRST_COMPONENT + i.
inline constexpr unsigned IDC_KYN_FIRST_COMPONENT = 34000;
// "None" for component, page and selection indexes.
inline constexpr int kNoIndex = 0xFFFF;
// "None" for the current link.
inline constexpr int kNoLink = 0x10000;
// Widths of a component's box in the design view, collapsed and expanded.
inline constexpr int kCollapsedBoxWidth = 62;
inline constexpr int kExpandedBoxWidth = 180;
// Start order of a component whose order was never read.
inline constexpr int kDefaultStartOrder = 20;
// ProgID of a group comment, drawn by the view itself and without a control.
inline constexpr const wchar_t* kGroupBoxProgId = L"GroupBox";

struct ContactRecord {
    std::uint8_t m_bLinked = 0;
    std::uint8_t m_bFlagA = 0;
    std::uint8_t m_bFlagB = 0;
    std::uint8_t m_bActive = 0;
    std::uint8_t m_bHot = 0;
    std::uint8_t m_bReserved = 0;
    int m_nSide = 0;
    int m_nNumber = 0;
    int m_nLinkSlot = 0;
    int m_nValueKind = 0;
    int m_nType = 0;
    float m_fX = 0;   // fraction of the box width, as registered
    float m_fY = 0;   // 1 minus the registered fraction of the box height
    std::wstring m_strName;
    std::wstring m_strDescription;
    std::wstring m_strGlyph;
    int m_nReserved = 0;
    win::COLORREF m_crLine = 0;
    win::COLORREF m_crFill = 0;
    win::COLORREF m_crCurrent = 0;
    win::RECT m_rcHot;   // page units
    float m_fValue = 0;
    int m_nValue = 0;
    std::wstring m_strValue;
};

// An object some component code may park in a record; whoever clears the record deletes it.
class ReservedObject {
public:
    virtual ~ReservedObject() = default;
};

// The component icon as pixels for the renderer.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

struct ComponentRecord {
    ControlWindow* m_pControl = nullptr;       // owned by the table
    ControlWindow* m_pTwinControl = nullptr;   // not owned
    HostView* m_pHostView = nullptr;
    ReservedObject* m_pReserved = nullptr;     // owned by the table
    IconPixels* m_pIconPixels = nullptr;       // owned by the table
    win::RECT m_rcBox;           // committed rectangle, page units
    win::RECT m_rcDisplayBox;    // what the design view draws; differs from the box only while dragged
    win::RECT m_rcDragStart;     // view coordinates at the start of a drag
    win::RECT m_rcTracking;
    com::Guid m_Guid;
    std::wstring m_strProgID;
    int m_nOffsetLeft = 0;       // point minus left edge
    int m_nOffsetTop = 0;        // point minus top edge
    int m_nDragDeltaX = 0;
    int m_nDragDeltaY = 0;
    int m_nOffsetRight = 0;      // right edge minus point
    int m_nOffsetBottom = 0;     // bottom edge minus point
    std::wstring m_strCaption;
    int m_nIcon = 0;
    std::uint8_t m_bSelected = 0;
    std::uint8_t m_bDebug = 0;
    std::uint8_t m_bOperate = 0;
    std::uint8_t m_bLabelVisible = 1;
    std::uint8_t m_bExpanded = 0;
    int m_nKey = 0;              // the control's own window handle
    int m_nSortIndex = 0;
    int m_nStartOrder = kDefaultStartOrder;
    win::COLORREF m_crColor = 0;
    // Always kContactSlots slots; held apart from the record so that the tables are quick to
    // scan and to grow.
    std::vector<ContactRecord> m_Contacts = std::vector<ContactRecord>(kContactSlots);

    bool HasGuid(const com::Guid& guid) const { return m_Guid == guid; }
    // A group comment, drawn by its view and without a control.
    bool IsGroupComment() const { return m_strProgID == kGroupBoxProgId; }
    // The slot of contact number k, or null when k is outside 1 to 100.
    ContactRecord* Contact(int number);
    const ContactRecord* Contact(int number) const;
};

struct LinkRecord {
    std::uint8_t m_bBegun = 0;
    std::uint8_t m_bSelected = 0;
    std::uint8_t m_bManage = 0;     // "isVertical" in the files
    std::uint8_t m_bSameView = 1;
    int m_nFirstContact = 0;
    int m_nSecondContact = 0;       // -1 while a duplicate is discarded
    int m_nFirstSide = 0;
    int m_nSecondSide = 0;
    int m_nFirstComponent = 0;
    int m_nSecondComponent = 0;
    win::COLORREF m_crColor = kDefaultLinkColor;
    float m_fFirstX = 0;
    float m_fFirstY = 0;
    float m_fSecondX = 0;
    float m_fSecondY = 0;
    win::HWND m_hFirstWnd;
    win::HWND m_hSecondWnd;
    com::Guid m_FirstGuid;
    com::Guid m_SecondGuid;
};

// One item of the component library (the library pane's icon and tree item are opaque here).
struct LibraryEntry {
    std::uint8_t m_bOperate = 0;   // the item places an operate instance
    std::uint8_t m_bDesign = 0;    // the item places a design instance
    int m_nIndex = 0;
    int m_nCategory = 0;
    std::wstring m_strName;
    std::wstring m_strCategoryCaption;
    std::wstring m_strProgID;
    std::wstring m_strHelp;
    com::Guid m_Clsid;
    void* m_hIcon = nullptr;
    void* m_hTreeItem = nullptr;
};

struct SelectionEntry {
    win::RECT m_rect;
    int m_nIndex = 0;

    // The record's box, or an empty rectangle when the index is outside the table.
    SelectionEntry(const std::vector<ComponentRecord>& components, int index);
};

struct FilterSettings {
    int m_nKey = 0;
    std::wstring m_strName = L"Filter";
    int m_nInt1 = 0;
    int m_nInt2 = 0;
    float m_fFloat1 = 1.0f;
    float m_fFloat2 = 1.0f;
    float m_fFloat3 = 1.0f;
    float m_fFloat4 = 1.0f;
    float m_fFloat5 = 0.1f;
    std::uint8_t m_bFlag1 = 0;
    std::uint8_t m_bFlag2 = 0;
    std::uint8_t m_bFlag3 = 0;
    std::uint8_t m_bFlag4 = 0;
};

struct NumericParameter {
    int m_nKey = 0;
    std::wstring m_strText1;
    std::wstring m_strText2;
    float m_fFloat1 = 1000.0f;
    float m_fFloat2 = 0.001f;
    std::wstring m_strText3 = L"0";
    float m_fFloat3 = 0.001f;
    float m_fFloat4 = 100.0f;
};
