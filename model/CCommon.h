// CCommon: the one program-wide model object. It owns the component, link, page and library
// tables, the selection lists, the channel subscribers, the library and ignore lists, the unit
// registries and the wrappers of the hidden service controls. Everything is used on the
// user-interface thread, except the formula registry, which m_csFormula guards.
//
// Reach it with Common(). Indexes into the tables are valid only below the table's size;
// kNoIndex (and kNoLink for the current link) means none. Component records and links come into
// their tables at the end (through the model, or appended whole); once a record's GUID or a
// link's GUIDs and contacts are set, other code may clear them, and code that sets new ones
// (paste, merge) calls ResetIndexes afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "model/Records.h"
#include "model/SignalTypes.h"
#include "model/TableRecords.h"
#include "platform/com/Guid.h"
#include "platform/win/Win.h"

class CChildFrame;
class CDSRV;
class CDUnit;
class CDUnitCln;
class CFrameInterface;
class ControlWindow;
class HostView;
struct TableIndexes;

// The unit registries that follow the creation and deletion of their components.
enum class UnitRegistry { Filter, Formula };
inline constexpr int kRegistryAdd = 0;
inline constexpr int kRegistryRemove = 1;
// Filled by the filter and formula registries; until then a creation reports to nobody.
using UnitRegistryHook = std::function<void(UnitRegistry registry, win::HWND window, int mode)>;

// What UpdateComponentInstance applies.
enum class UpdateMode { IsNew, IsUpdate };

// View kinds of HitTestSelection.
inline constexpr int kDesignViewKind = 0;
inline constexpr int kOperateViewKind = 1;

class CCommon {
public:
    CCommon();
    ~CCommon();
    CCommon(const CCommon&) = delete;
    CCommon& operator=(const CCommon&) = delete;

    static constexpr int kTextBufferSize = 300;

    std::unique_ptr<wchar_t[]> m_pTextBuffer;
    int m_nTextBufferSize = kTextBufferSize;
    int m_nCurrentLink = kNoLink;
    int m_nPasteCount = 0;
    int m_nLinkTypeFrom = 0;
    int m_nLinkTypeTo = 0;
    // Position in m_SelectedComponents of the last selection hit; valid only with m_bSelectionHit.
    int m_nCurrentSelection = 0;
    std::wstring m_strLibInfoFile = L"_LibInfo.xml";
    std::wstring m_strIgnoreFile = L"_IgnoreInfo.inf";
    std::wstring m_strProjectPath;
    std::wstring m_strScadaDir;
    std::wstring m_strScadaDir2;
    std::wstring m_strInstallDir;
    std::wstring m_strConfigDir;
    std::mutex m_csFormula;
    std::vector<LibraryInfoRecord> m_LibraryInfo;
    std::vector<VibrometerEntry> m_VibrometerEntries;
    std::vector<VoltmeterDCEntry> m_VoltmeterDCEntries;
    std::vector<VoltmeterACEntry> m_VoltmeterACEntries;
    std::vector<WattMeterParameter> m_WattMeterEntries;
    std::vector<SyncEntry> m_SyncEntries;
    std::vector<SignalRecord> m_SpectrumEntries;
    std::vector<IgnoreEntry> m_IgnoreList;
    std::vector<unsigned> m_SelectedComponents;
    std::vector<unsigned> m_SelectedLinks;
    std::vector<ChannelSubscriber> m_ChannelSubscribers;
    std::vector<LibraryCategory> m_LibraryCategories;
    std::vector<FilterSettings> m_FilterSettings;
    std::vector<NumericParameter> m_NumericParameters;
    std::array<ExchangeBuffer, 4> m_ExchangeBuffers;
    std::vector<PageRecord> m_Pages;
    win::HWND m_hMainWnd;
    CFrameInterface* m_pFrame = nullptr;   // the main frame's operations; set with m_hMainWnd
    CChildFrame* m_pLastFrame = nullptr;
    ComponentRecord m_ScratchComponent;   // never placed; its key names the link's first component
    std::vector<ComponentRecord> m_Components;
    std::vector<LibraryEntry> m_Library;
    std::vector<LinkRecord> m_Links;
    LibraryEntry m_PendingEntry;          // the entry placement creates; m_bPlacementPending says it waits
    std::wstring m_strViewMode;
    std::uint8_t m_bLoadingProject = 0;
    std::uint8_t m_bPlacementPending = 0;
    std::uint8_t m_bProjectRunning = 0;
    std::uint8_t m_bDrawingLink = 0;
    int m_nGripHit = 0;
    int m_nGripType = 0;
    std::uint8_t m_bMouseDown = 0;
    std::uint8_t m_bSizing = 0;
    std::uint8_t m_bGridLinkage = 0;
    std::uint8_t m_bLibraryDrag = 0;
    std::uint8_t m_bBodyHit = 0;
    std::uint8_t m_bLinkHit = 0;
    std::uint8_t m_bContactHit = 0;
    std::uint8_t m_bGripDrag = 0;
    std::uint8_t m_bRubberBand = 0;
    std::uint8_t m_bStartupOpen = 0;
    std::uint8_t m_bCompiledProjectOpen = 0;
    std::uint8_t m_bClosingProject = 0;
    std::uint8_t m_bSelectionHit = 0;
    std::uint8_t m_bModified = 0;
    CChildFrame* m_pActiveFrame = nullptr;
    std::unique_ptr<CDSRV> m_pServer;
    std::unique_ptr<CDUnit> m_pFilterUnit;
    std::unique_ptr<CDUnit> m_pFormulaUnit;
    std::unique_ptr<CDUnit> m_pSpectrUnit;
    std::unique_ptr<CDUnit> m_pVibroUnit;
    std::unique_ptr<CDUnitCln> m_pVoltmeterAC;
    std::unique_ptr<CDUnitCln> m_pVoltmeterDC;
    std::unique_ptr<CDUnitCln> m_pWattMeter;
    std::unique_ptr<CDUnitCln> m_pSyncUnit;
    UnitRegistryHook m_UnitRegistryHook;

    // ---- Model object ----
    // Destroys every record's control, icon pixels and reserved object once; the records stay.
    void DestroyAllComponents();
    static void DestroyComponent(ComponentRecord& record);
    void SetModified(std::uint8_t flag) { m_bModified = flag; }
    // The one liveness test: the control is set and its window is a live window.
    static bool IsControlAlive(const ControlWindow* control);
    int FindComponentByKey(int key) const;
    // The record whose control has this window; kNoIndex when none.
    int FindComponentByWindow(win::HWND window) const;
    // Destroys every component in table order and empties the table, as a close does.
    void RemoveAllComponents();
    // The twin and duplicate-link look-ups start again from the tables as they are now.
    void ResetIndexes();
    void ClearSelection();
    void HitTestSelection(int x, int y, const HostView& view, int viewKind);

    // ---- Signal types ----
    static std::wstring GetContactTypeName(int type);
    static bool AreContactTypesCompatible(int a, int b);
    static win::COLORREF GetContactTypeColor(int type);
    static win::COLORREF GetContactTypeFillColor(int type);
    // Line and fill colour, glyph and current colour of a contact from its type.
    static void ApplyContactTypeMarks(ContactRecord& contact);
    static std::wstring FormatContactValue(const ContactRecord& contact);
    // Colour and manage byte of the current link from m_nLinkTypeFrom and m_nLinkTypeTo.
    void SetLinkColorFromTypes();

    // ---- Component instances ----
    bool IsValidComponent(int index) const;
    bool IsComponentAlive(int index) const;
    ControlWindow* GetComponentControl(int index) const;
    void CreateComponentInstance(bool skipUpdate, HostView* view, int x, int y, bool design,
                                 int originX, int originY);
    // By value: callers pass fields of records in the table, which the append may move.
    void CreateComponentFromRecord(HostView* view, bool operate, std::wstring progId, com::Guid guid,
                                   com::Guid clsid);
    void UpdateComponentInstance(bool design, UpdateMode mode, int index, int x, int y, int key,
                                 int colour, int originX, int originY);
    void RefreshComponent(int index, const HostView* view);
    int FindTwinComponent(int index) const;
    void SetupContact(ComponentRecord& record, int number, const std::wstring& name,
                      const std::wstring& description, float x, float y, int side, int type,
                      int valueKind, bool flagA, bool flagB);
    void RecomputeComponentBox(ComponentRecord& record);
    int RegisterServerChannels(ControlWindow* control);
    bool ServeChannelSubscriber(win::HWND window);

    // ---- Links ----
    bool HasCurrentLink() const;
    void AddLink(HostView* view);
    // The model side of the frame's BeginLink and JoinContacts; the frame keeps the first contact.
    // Indexes and contact numbers come from files and paste: one outside the table or outside 1
    // to 100, or no current link to join, changes nothing and fails (false, -1). A failed begin
    // leaves no current link, so that the join that follows cannot rewrite an earlier link.
    bool BeginLink(int index, int contact);
    int JoinContacts(int first, int second, int firstContact, int secondContact);
    // Tells both ends and their twins about the current link and fills it from the two ends;
    // the caller has checked the indexes, the contact numbers and the current link.
    void CompleteCurrentLink(int first, int second, int firstContact, int secondContact);
    static int LinkContacts(ControlWindow* own, int ownContact, ControlWindow* peer, int peerContact);
    // Event 107: a component begins a link from one of its contacts.
    void OnBeginLinkEvent(int x, int y, win::HWND firstWindow, int key, int firstIndex,
                          int contactType, int firstSide, int firstContact);
    // Another link than the current one joins the same contacts of the records' GUIDs.
    bool IsDuplicateLink(int first, int second, int firstContact, int secondContact) const;
    // Tells both ends of a removed link, and their twins, that it is gone: the same four pairs
    // that the join told of it.
    void PostUnlink(const LinkRecord& link);
    // The filter and formula registries follow the creation and removal of their components.
    void NotifyUnitRegistry(const ComponentRecord& record, int mode) const;

private:
    // Index of the operate instance the latest placement appended; -1 once anything else happened.
    int m_nPlacedOperateIndex = -1;
    std::unique_ptr<TableIndexes> m_pIndexes;

    int AppendComponent(com::Guid guid, std::wstring progId);
    bool CreateControlWindow(int index, const com::Guid& clsid, HostView* view);
    void ApplyNewInstance(ComponentRecord& record, bool design, int x, int y, int key, int colour,
                          int originX, int originY);
    void MoveSecondLinkEnds(const ComponentRecord& record);
    // DISPID 245; a refusal is shown to the user once and ends the channel list.
    bool NotifyChannelGroup(ControlWindow& control, int group1, int group2, int group3);
    void NotifyLinkedControls(int first, int second, int firstContact, int secondContact);
    // The four (own, peer) pairs of the two ends and their twins; a missing one is null.
    std::array<std::pair<ControlWindow*, ControlWindow*>, 4> LinkedPairs(int first, int second) const;
};

CCommon& Common();
// Replaces the model object by a fresh one; the old one is destroyed as at program exit.
void ResetCommon();
