// The design view's own component events: begin a link, grab, the state and name queries, the
// new GUID, contact registration and the value buffers.
#include <memory>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "platform/com/ComError.h"
#include "platform/com/ControlHost.h"
#include "views/CQuorvel2View.h"
#include "views/DesignEvents.h"

namespace {

using com::Variant;
using namespace design_event;

constexpr com::VARTYPE I4 = com::VT_I4;
constexpr com::VARTYPE R4 = com::VT_R4;
constexpr com::VARTYPE BSTR = com::VT_BSTR;
constexpr com::VARTYPE BOOL = com::VT_BOOL;
constexpr com::VARTYPE I4_OUT = com::VT_I4 | com::VT_BYREF;
constexpr com::VARTYPE I8_OUT = com::VT_I8 | com::VT_BYREF;
constexpr com::VARTYPE BSTR_OUT = com::VT_BSTR | com::VT_BYREF;

win::HWND WindowOf(const Variant& value) { return win::HWND::FromI4(value.ToI4()); }

// Writes a buffer's index and handle into the event's out parameters.
bool AnswerAllocation(std::vector<Variant>& args, const ValueBuffers::Allocation& allocation, bool wide) {
    if (allocation.handle == 0) return false;
    args[3].Store(Variant(allocation.index));
    if (wide) args[4].Store(Variant(std::int64_t{allocation.handle}));
    else args[4].Store(Variant(allocation.handle));
    return true;
}

}  // namespace

void CQuorvel2View::BindDesignEvents() {
    auto map = std::make_shared<com::EventMap>();
    auto on = [&](com::DISPID dispid, std::vector<com::VARTYPE> params, com::EventMap::Handler handler) {
        map->On(dispid, kFirstComponentId, kLastComponentId, std::move(params), std::move(handler));
    };
    on(EVENT_KYN_BEGIN_LINK, {I4, I4, I4, I4, I4, I4, I4, I4}, [this](win::UINT, std::vector<Variant>& a) {
        OnBeginLink(a[0].ToI4(), a[1].ToI4(), WindowOf(a[2]), a[3].ToI4(), a[4].ToI4(), a[5].ToI4(), a[6].ToI4(),
                    a[7].ToI4());
        return true;
    });
    on(EVENT_KYN_GRAB, {I4, I4, I4, I4, I4}, [this](win::UINT, std::vector<Variant>& a) {
        OnGrab(a[0].ToI4());
        return true;
    });
    on(EVENT_KYN_QUERY_STATE, {I4_OUT}, [this](win::UINT, std::vector<Variant>& a) {
        a[0].Store(Variant(std::int32_t(OnQueryState())));
        return true;
    });
    on(EVENT_KYN_ALLOC_BUFFER, {I4, BOOL, I4, I4_OUT, I4_OUT}, [this](win::UINT, std::vector<Variant>& a) {
        return AnswerAllocation(a, m_buffers.AllocBlock(a[0].ToI4(), a[2].ToI4()), false);
    });
    on(EVENT_KYN_QUERY_NEW_GUID, {I4, BSTR_OUT}, [](win::UINT, std::vector<Variant>& a) {
        const auto& components = Common().m_Components;
        if (components.empty()) return false;
        a[1].Store(Variant(components.back().m_Guid.ToString()));
        return true;
    });
    on(EVENT_KYN_QUERY_NAME_PROGID, {I4, BSTR_OUT, BSTR_OUT}, [](win::UINT, std::vector<Variant>& a) {
        const CCommon& common = Common();
        const int index = common.FindComponentByKey(a[0].ToI4());
        if (!common.IsValidComponent(index)) return false;
        a[1].Store(Variant(common.m_Components[index].m_strCaption));
        a[2].Store(Variant(common.m_Components[index].m_strProgID));
        return true;
    });
    on(EVENT_KYN_ALLOC_STRINGS, {I4, BOOL, I4, I4_OUT, I4_OUT}, [this](win::UINT, std::vector<Variant>& a) {
        return AnswerAllocation(a, m_buffers.AllocStrings(a[2].ToI4()), false);
    });
    on(EVENT_KYN_REGISTER_CONTACT, {I4, I4, BSTR, BSTR, R4, R4, I4, I4, I4, BOOL, BOOL},
       [this](win::UINT, std::vector<Variant>& a) {
           OnRegisterContact(a[0].ToI4(), a[1].ToI4(), a[2].ToWString(), a[3].ToWString(), a[4].ToR4(), a[5].ToR4(),
                             a[6].ToI4(), a[7].ToI4(), a[8].ToI4(), a[9].ToBool(), a[10].ToBool());
           return true;
       });
    on(EVENT_KYN_RELAY_TO_PEER, {I4, I4, R4, BSTR}, [](win::UINT, std::vector<Variant>& a) {
        OnRelayToPeer(WindowOf(a[0]), a[1].ToI4(), a[2].ToR4(), a[3].ToWString());
        return true;
    });
    auto nothing = [](win::UINT, std::vector<Variant>&) { return true; };
    on(EVENT_KYN_IGNORED_FIRST, {}, nothing);
    on(EVENT_KYN_IGNORED_SECOND, {}, nothing);
    on(EVENT_KYN_IGNORED_TEXT, {BSTR}, nothing);
    on(EVENT_KYN_IGNORED_TRIPLE, {I4, I4, I4}, nothing);
    on(EVENT_KYN_ALLOC_INT64, {I4, BOOL, I4, I4_OUT, I8_OUT}, [this](win::UINT, std::vector<Variant>& a) {
        return AnswerAllocation(a, m_buffers.AllocInt64(a[2].ToI4()), true);
    });
    com::BindEventMap(m_hWnd, std::move(map));
}

void CQuorvel2View::OnBeginLink(int x, int y, win::HWND window, int key, int index, int type, int side, int contact) {
    Common().OnBeginLinkEvent(x, y, window, key, index, type, side, contact);
}

void CQuorvel2View::OnGrab(int key) {
    CCommon& common = Common();
    if (key <= 0) return;
    common.m_ScratchComponent.m_nKey = key;
    const int index = common.FindComponentByKey(key);
    if (!common.IsValidComponent(index)) return;
    ComponentRecord& record = common.m_Components[index];
    delete record.m_pReserved;
    record.m_pReserved = nullptr;
}

int CQuorvel2View::OnQueryState() const {
    const CCommon& common = Common();
    return common.m_bDrawingLink == 1 ? common.m_nLinkTypeFrom : 0;
}

void CQuorvel2View::OnRegisterContact(int key, int contact, const std::wstring& name, const std::wstring& description,
                                      float x, float y, int side, int type, int valueKind, bool flagA, bool flagB) {
    CCommon& common = Common();
    const bool remembered = common.IsValidComponent(m_nLastRegistered) && common.m_Components[m_nLastRegistered].m_nKey == key;
    if (!remembered) m_nLastRegistered = common.FindComponentByKey(key);
    if (!common.IsComponentAlive(m_nLastRegistered)) return;
    common.SetupContact(common.m_Components[m_nLastRegistered], contact, name, description, x, y, side, type, valueKind,
                        flagA, flagB);
}
