// The model object: construction, destruction, liveness, look-up by key and the selection.
#include "model/CCommon.h"

#include "platform/win/Messages.h"
#include "model/ControlWindow.h"
#include "model/HostView.h"
#include "model/ServiceControls.h"
#include "model/TableIndexes.h"

namespace {

// Grown around a selected component's rectangle when the selection is hit-tested.
constexpr int kSelectionHitMargin = 10;

// Returns the pointer itself by reference, so that Common can fill it and ResetCommon can empty
// it. Being static, it destroys the model at program exit.
std::unique_ptr<CCommon>& CommonInstance() {
    static std::unique_ptr<CCommon> instance;
    return instance;
}

}  // namespace

// The parentheses after the array size zero the text buffer, so it begins as an empty string.
CCommon::CCommon()
    : m_pTextBuffer(new wchar_t[kTextBufferSize]()),
      m_pServer(std::make_unique<CDSRV>()),
      m_pFilterUnit(std::make_unique<CDUnit>()),
      m_pFormulaUnit(std::make_unique<CDUnit>()),
      m_pSpectrUnit(std::make_unique<CDUnit>()),
      m_pVibroUnit(std::make_unique<CDUnit>()),
      m_pVoltmeterAC(std::make_unique<CDUnitCln>()),
      m_pVoltmeterDC(std::make_unique<CDUnitCln>()),
      m_pWattMeter(std::make_unique<CDUnitCln>()),
      m_pSyncUnit(std::make_unique<CDUnitCln>()),
      m_pIndexes(std::make_unique<TableIndexes>()) {}

// The explicit resets fix the order: the server and the units go first, while the component
// records and their windows still exist. Left to the compiler, the order would follow the member
// declarations.
CCommon::~CCommon() {
    m_pServer.reset();
    m_pFilterUnit.reset();
    m_pFormulaUnit.reset();
    m_pSpectrUnit.reset();
    m_pVibroUnit.reset();
    m_pVoltmeterAC.reset();
    m_pVoltmeterDC.reset();
    m_pWattMeter.reset();
    m_pSyncUnit.reset();
    DestroyAllComponents();
    for (ExchangeBuffer& buffer : m_ExchangeBuffers) {
        // Buffers not marked as owned belong to someone else, so their pointer is only dropped.
        if (buffer.m_bOwned) delete[] buffer.m_pData;
        buffer.m_pData = nullptr;
    }
}

void CCommon::DestroyAllComponents() {
    for (ComponentRecord& record : m_Components) DestroyComponent(record);
}

// The window goes before the object that wraps it. Pointers are nulled after deletion, so a second
// pass over the same record does nothing. The twin is not deleted because this record does not own
// it.
void CCommon::DestroyComponent(ComponentRecord& record) {
    if (record.m_pControl) {
        record.m_pControl->DestroyWindow();
        delete record.m_pControl;
        record.m_pControl = nullptr;
    }
    record.m_pTwinControl = nullptr;
    delete record.m_pIconPixels;
    record.m_pIconPixels = nullptr;
    delete record.m_pReserved;
    record.m_pReserved = nullptr;
}

// Tests whether the window exists, not the object: the pointer must be null or point to a control
// not yet deleted.
bool CCommon::IsControlAlive(const ControlWindow* control) {
    return control && win::IsWindow(control->GetSafeHwnd());
}

// The first match wins, and a record whose control is gone is passed over even if its key fits.
int CCommon::FindComponentByKey(int key) const {
    for (std::size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].m_nKey == key && m_Components[i].m_pControl) return static_cast<int>(i);
    return kNoIndex;
}

int CCommon::FindComponentByWindow(win::HWND window) const {
    // Without this test, a control whose handle is null would match a null window.
    if (!window) return kNoIndex;
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        const ControlWindow* control = m_Components[i].m_pControl;
        if (control && control->GetSafeHwnd() == window) return static_cast<int>(i);
    }
    return kNoIndex;
}

void CCommon::RemoveAllComponents() {
    DestroyAllComponents();
    m_Components.clear();
    ResetIndexes();
}

void CCommon::ResetIndexes() { *m_pIndexes = TableIndexes(); }

void CCommon::ClearSelection() {
    // RemoveAllComponents leaves the selection lists alone, so an index here may lie past the end
    // of the records.
    for (unsigned index : m_SelectedComponents)
        if (index < m_Components.size()) m_Components[index].m_bSelected = 0;
    for (unsigned index : m_SelectedLinks)
        if (index < m_Links.size()) m_Links[index].m_bSelected = 0;
    m_SelectedComponents.clear();
    m_SelectedLinks.clear();
    win::PostMessage(m_hMainWnd, win::WM_APP_SHOW_PROPERTIES, static_cast<win::WPARAM>(-1), 0);
}

void CCommon::HitTestSelection(int x, int y, const HostView& view, int viewKind) {
    m_bSelectionHit = 0;
    const win::POINT scroll = view.GetScrollPosition();
    const win::POINT point{x, y};
    for (std::size_t position = 0; position < m_SelectedComponents.size(); ++position) {
        const unsigned index = m_SelectedComponents[position];
        if (index >= m_Components.size() || !m_Components[index].m_pControl) continue;
        ComponentRecord& record = m_Components[index];
        // The two view kinds keep separate boxes; both are in document coordinates, hence the
        // shift by the scroll position.
        win::RECT rect = viewKind == kOperateViewKind ? record.m_rcBox : record.m_rcDisplayBox;
        win::OffsetRect(&rect, -scroll.x, -scroll.y);
        record.m_nOffsetLeft = x - rect.left;
        record.m_nOffsetTop = y - rect.top;
        record.m_nOffsetRight = rect.right - x;
        record.m_nOffsetBottom = rect.bottom - y;
        record.m_rcDragStart = rect;
        // Grown only after the offsets and the drag rectangle are stored, so the margin affects
        // the hit test alone: a box from 100 to 200 is hit from 90 to 209.
        win::InflateRect(&rect, kSelectionHitMargin, kSelectionHitMargin);
        // The loop goes on after a hit because each selected component needs its offsets. Where
        // boxes overlap, the last one wins, and the result is a position in the selection list,
        // not a component index.
        if (win::PtInRect(rect, point)) {
            m_bSelectionHit = 1;
            m_nCurrentSelection = static_cast<int>(position);
        }
    }
    if (!m_bSelectionHit) m_nCurrentSelection = kNoIndex;
}

CCommon& Common() {
    std::unique_ptr<CCommon>& instance = CommonInstance();
    if (!instance) {
        // The window layer must outlive the model, whose destruction still destroys windows:
        // touching it first makes it the older of the two.
        win::IsWindow(win::kNoWindow);
        instance = std::make_unique<CCommon>();
    }
    return *instance;
}

// References obtained from Common before this call are dangling afterwards; the new model is
// created at once.
void ResetCommon() {
    CommonInstance().reset();
    Common();
}
