// The component events both views of a page answer, and the canvas's part of the page events.
// The bodies live in the model (model/ViewEvents.h); these entries unpack the arguments and
// write the answers back.
#include <memory>

#include "model/CCommon.h"
#include "model/ViewEvents.h"
#include "platform/com/ControlHost.h"
#include "views/CBasic.h"
#include "views/CChildFrame.h"
#include "views/CQuorvel2View.h"
#include "views/CQuorvel2ViewOperate.h"
#include "views/EventMaps.h"
#include "views/OpcWriteEvents.h"
#include "views/PageRules.h"

using namespace event_map;
using com::Variant;

// Registers the view's handlers under its window handle, so the window must exist by now.
// AddOwnEvents is virtual and supplies the entries of the concrete view; calling this from the
// CBasic constructor would not reach them. Several handlers capture this, so the view has to
// outlive the binding.
void CBasic::BindEvents() {
    auto map = std::make_shared<com::EventMap>();
    AddOwnEvents(*map);
    AddSharedEvents(*map);
    com::BindEventMap(m_hWnd, std::move(map));
}

// Each entry pairs an event id and its argument types with a handler that reads the arguments by
// position, so a type list and its handler must change together. Handlers that capture this act on
// this view; the others work on the project through Common().
void CBasic::AddSharedEvents(com::EventMap& map) {
    using namespace dispid;
    namespace ev = view_events;
    On(map, EVENT_KYN_QUERY_COMPONENT, {I4, DISPATCH_OUT, BSTR_OUT}, [](win::UINT, Args& a) {
        // Object and caption are written together or not at all; without an identity the caller's
        // variables keep their values.
        if (const auto identity = ev::QueryComponent(Common(), WindowOf(a[0]))) {
            a[1].Store(Variant(identity->object));
            a[2].Store(Variant(identity->caption));
        }
    });
    On(map, EVENT_KYN_SHOW_GRID, {BOOL}, [this](win::UINT, Args& a) { OnShowGrid(a[0].ToBool()); });
    On(map, EVENT_KYN_SET_GRID_COLOR, {I4}, [this](win::UINT, Args& a) { OnSetGridColor(win::COLORREF(a[0].ToI4())); });
    On(map, EVENT_KYN_SET_BACK_COLOR, {I4}, [this](win::UINT, Args& a) { OnSetBackColor(win::COLORREF(a[0].ToI4())); });
    On(map, EVENT_KYN_SET_PAGE_NAME, {BSTR}, [this](win::UINT, Args& a) { OnRenamePage(a[0].ToWString()); });
    On(map, EVENT_KYN_REQUEST_CHANNELS, {I4},
       [](win::UINT, Args& a) { ev::RequestChannels(Common(), WindowOf(a[0])); });
    On(map, EVENT_KYN_SUBSCRIBE_CHANNELS, {I4, I4},
       [](win::UINT, Args& a) { ev::SubscribeChannels(Common(), a[0].ToI4(), WindowOf(a[1])); });
    On(map, EVENT_KYN_SRV_QUERY, {I4_OUT}, [](win::UINT, Args& a) {
        // The state is optional: with no answer the output argument is left as the caller set it.
        if (const auto state = ev::ServerQuery(Common())) a[0].Store(Variant(*state));
    });
    On(map, EVENT_KYN_SRV_CHANNEL_VALUE, {I4, R4_OUT},
       [](win::UINT, Args& a) { a[1].Store(Variant(ev::ServerChannelValue(Common(), a[0].ToI4()))); });
    On(map, EVENT_KYN_SRV_READ_DATA, {I4, I4, R8, I4, I4}, [](win::UINT, Args& a) {
        ev::ServerReadData(Common(), a[0].ToI4(), a[1].ToI4(), a[2].ToR8(), a[3].ToI4(), a[4].ToI4());
    });
    On(map, EVENT_KYN_SRV_CALL, {I4}, [](win::UINT, Args& a) { ev::ServerCall(Common(), a[0].ToI4()); });
    // Each row describes one value type and yields a setter and a getter below, so a further type
    // needs one more row.
    const struct {
        com::DISPID set;
        com::DISPID get;
        com::VARTYPE type;
    } peerTypes[] = {{EVENT_KYN_SET_PEER_BOOL, EVENT_KYN_GET_PEER_BOOL, com::VT_BOOL},
                     {EVENT_KYN_SET_PEER_LONG, EVENT_KYN_GET_PEER_LONG, com::VT_I4},
                     {EVENT_KYN_SET_PEER_FLOAT, EVENT_KYN_GET_PEER_FLOAT, com::VT_R4},
                     {EVENT_KYN_SET_PEER_STRING, EVENT_KYN_GET_PEER_STRING, com::VT_BSTR}};
    for (const auto& peer : peerTypes) {
        // The setter passes the value on as the variant it arrived in, so one handler body serves
        // all four types.
        On(map, peer.set, {I4, I4, peer.type},
           [](win::UINT, Args& a) { ev::SetPeerProperty(Common(), WindowOf(a[0]), a[1].ToI4(), a[2]); });
        // The getter's last argument is the same type by reference; the cast is needed because the
        // | yields an int, which braces would refuse to narrow. The type is copied into the
        // handler, since the table is gone once this function returns.
        On(map, peer.get, {I4, I4, com::VARTYPE(peer.type | com::VT_BYREF)}, [type = peer.type](win::UINT, Args& a) {
            if (const auto value = ev::GetPeerProperty(Common(), WindowOf(a[0]), a[1].ToI4(), type)) a[2].Store(*value);
        });
    }
    On(map, EVENT_KYN_BROADCAST, {BSTR, I4, I4_OUT}, [](win::UINT, Args& a) { ev::Broadcast(Common(), a[1].ToI4()); });
    On(map, EVENT_KYN_QUERY_PROJECT_PATH, {BSTR_OUT}, [](win::UINT, Args& a) {
        if (const auto path = ev::QueryProjectPath(Common())) a[0].Store(Variant(*path));
    });
    On(map, EVENT_KYN_RELAY_TO_PEER, {I4, I4, R4, BSTR}, [](win::UINT, Args& a) {
        OnRelayToPeer(WindowOf(a[0]), a[1].ToI4(), a[2].ToR4(), a[3].ToWString());
    });
    On(map, EVENT_KYN_OPC_WRITE, {com::VT_VARIANT, com::VT_UI1, BSTR, BSTR, BSTR}, [](win::UINT, Args& a) {
        ev::WriteOpcDaValue(Common(), a[0].Dereference(), a[1].ToUI1(), a[2].ToWString(), a[3].ToWString(),
                            a[4].ToWString());
    });
    On(map, EVENT_KYN_SHOW_PAGE, {BSTR}, [](win::UINT, Args& a) {
        // Page names need not be unique here: the frame of each matching page is raised in turn.
        for (int page : ev::PagesNamed(Common(), a[0].ToWString())) Common().m_Pages[page].m_pFrame->BringToTop();
    });
    On(map, EVENT_KYN_QUERY_VIEW_POINT, {I4_OUT, I4_OUT}, [this](win::UINT, Args& a) {
        const win::POINT scroll = GetScrollPosition();
        // The vertical position goes out first, then the horizontal one.
        // EVENT_KYN_QUERY_VIEW_VALUES below answers in the opposite order, x before y.
        a[0].Store(Variant(std::int32_t{scroll.y}));
        a[1].Store(Variant(std::int32_t{scroll.x}));
    });
    // In the contact events the component is found from the id of the control that raised the
    // event. The first argument is not read, but it holds its place in the list, so the values
    // start at a[1].
    On(map, EVENT_KYN_SET_CONTACT_FLOAT, {I4, I4, R4}, [](win::UINT id, Args& a) {
        ev::SetContactFloat(Common(), ev::IndexOfControlId(id), a[1].ToI4(), a[2].ToR4());
    });
    On(map, EVENT_KYN_SET_CONTACT_INT, {I4, I4, I4}, [](win::UINT id, Args& a) {
        ev::SetContactInt(Common(), ev::IndexOfControlId(id), a[1].ToI4(), a[2].ToI4());
    });
    On(map, EVENT_KYN_SET_CONTACT_STRING, {I4, I4, BSTR}, [](win::UINT id, Args& a) {
        ev::SetContactString(Common(), ev::IndexOfControlId(id), a[1].ToI4(), a[2].ToWString());
    });
    On(map, EVENT_KYN_SET_CONTACT_PAIR, {I4, I4, I4, I4}, [](win::UINT id, Args& a) {
        ev::SetContactPair(Common(), ev::IndexOfControlId(id), a[1].ToI4(), a[2].ToI4(), a[3].ToI4());
    });
    On(map, EVENT_KYN_QUERY_VIEW_VALUES, {I4_OUT, I4_OUT}, [this](win::UINT, Args& a) {
        const win::POINT point = ViewValuesPoint();
        a[0].Store(Variant(std::int32_t{point.x}));
        a[1].Store(Variant(std::int32_t{point.y}));
    });
    AddOpcWriteEvents(map);
}

// ---- Page events ----

void CBasic::OnShowGrid(bool show) {
    // The project is marked as modified before the frame is looked at, so this happens even for a
    // view without one.
    Common().SetModified(1);
    m_bShowGrid = show;
    // Just the operate view is updated besides this one, because DrawPage draws the grid for no
    // other kind of view.
    CBasic* operate = m_pFrame ? m_pFrame->m_pOperateView : nullptr;
    if (!operate) return;
    operate->m_bShowGrid = show;
    operate->Invalidate();
}

void CBasic::OnSetGridColor(win::COLORREF color) {
    Common().SetModified(1);
    if (!m_pFrame) return;
    // The two pointers have different classes, and a braced list in a range-for needs a single
    // element type, hence the casts. Either view may be absent and is then skipped.
    for (CBasic* view : {static_cast<CBasic*>(m_pFrame->m_pOperateView), static_cast<CBasic*>(m_pFrame->m_pDesignView)}) {
        if (!view) continue;
        view->SetGridColor(color);
        view->Invalidate();
    }
}

// Components report their page's colour while a project loads, so this leaves the project as
// it was.
void CBasic::OnSetBackColor(win::COLORREF color) {
    if (!m_pFrame) return;
    CBasic* design = m_pFrame->m_pDesignView;
    CBasic* operate = m_pFrame->m_pOperateView;
    for (CBasic* view : {design, operate}) {
        if (!view) continue;
        view->SetBackColor(color);
        view->Invalidate();
    }
    // Runs once after both views have the colour; a missing view is passed on as null.
    view_events::PostBackColor(Common(), design, operate, color);
}

void CBasic::OnRenamePage(const std::wstring& name) {
    CCommon& common = Common();
    // A view without a frame has no page to look up and passes -1 as the index.
    view_events::RenamePage(common, m_pFrame ? FindPageIndex(common.m_Pages, m_pFrame) : -1, name, m_hWnd);
}
