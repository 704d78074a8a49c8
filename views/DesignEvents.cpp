// The design view's own component events: begin a link, grab, the state and name queries, the
// new GUID, contact registration and the value buffers.
#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "model/ViewEvents.h"
#include "views/CQuorvel2View.h"
#include "views/EventMaps.h"

namespace {

using com::Variant;
using namespace event_map;

// The buffer's index and address into the event's out parameters; -1 and 0 when nothing was
// allocated.
void AnswerAllocation(Args& args, const ValueBuffers::Allocation& allocation) {
    // Positions 3 and 4 are fixed here, so every event answered through this helper must declare
    // I4_OUT and I8_OUT in those places.
    args[3].Store(Variant(allocation.index));
    args[4].Store(Variant(allocation.address));
}

}  // namespace

// Each braced list declares the argument kinds in order, and the lambda reads them by the same
// positions, so a list and its handler must change together. Lambdas that capture this keep a
// plain pointer: the view must outlive any call made through the map.
void CQuorvel2View::AddOwnEvents(com::EventMap& map) {
    using namespace dispid;
    On(map, EVENT_KYN_BEGIN_LINK, {I4, I4, I4, I4, I4, I4, I4, I4}, [this](win::UINT, Args& a) {
        OnBeginLink(a[0].ToI4(), a[1].ToI4(), WindowOf(a[2]), a[3].ToI4(), a[4].ToI4(), a[5].ToI4(), a[6].ToI4(),
                    a[7].ToI4());
    });
    On(map, EVENT_KYN_GRAB, {I4, I4, I4, I4, I4}, [this](win::UINT, Args& a) { OnGrab(a[0].ToI4()); });
    On(map, EVENT_KYN_QUERY_STATE, {I4_OUT},
       [this](win::UINT, Args& a) { a[0].Store(Variant(std::int32_t(OnQueryState()))); });
    // The block allocation also uses the first argument, while the string and int64 allocations
    // below pass on only the third.
    On(map, EVENT_KYN_ALLOC_BUFFER, {I4, BOOL, I4, I4_OUT, I8_OUT},
       [this](win::UINT, Args& a) { AnswerAllocation(a, m_buffers.AllocBlock(a[0].ToI4(), a[2].ToI4())); });
    // Without a GUID the out argument is not written here.
    On(map, EVENT_KYN_QUERY_NEW_GUID, {I4, BSTR_OUT}, [](win::UINT, Args& a) {
        if (const auto guid = view_events::QueryNewGuid(Common())) a[1].Store(Variant(*guid));
    });
    // Both out arguments are written together or not at all.
    On(map, EVENT_KYN_QUERY_NAME_PROGID, {I4, BSTR_OUT, BSTR_OUT}, [](win::UINT, Args& a) {
        if (const auto names = view_events::QueryNameProgId(Common(), a[0].ToI4())) {
            a[1].Store(Variant(names->first));
            a[2].Store(Variant(names->second));
        }
    });
    On(map, EVENT_KYN_ALLOC_STRINGS, {I4, BOOL, I4, I4_OUT, I8_OUT},
       [this](win::UINT, Args& a) { AnswerAllocation(a, m_buffers.AllocStrings(a[2].ToI4())); });
    On(map, EVENT_KYN_REGISTER_CONTACT, {I4, I4, BSTR, BSTR, R4, R4, I4, I4, I4, BOOL, BOOL},
       [this](win::UINT, Args& a) {
           OnRegisterContact(a[0].ToI4(), a[1].ToI4(), a[2].ToWString(), a[3].ToWString(), a[4].ToR4(), a[5].ToR4(),
                             a[6].ToI4(), a[7].ToI4(), a[8].ToI4(), a[9].ToBool(), a[10].ToBool());
       });
    // These events are registered with their signatures, but their handler has no effect.
    auto nothing = [](win::UINT, Args&) {};
    On(map, EVENT_KYN_IGNORED_FIRST, {}, nothing);
    On(map, EVENT_KYN_IGNORED_SECOND, {}, nothing);
    On(map, EVENT_KYN_IGNORED_TEXT, {BSTR}, nothing);
    On(map, EVENT_KYN_IGNORED_TRIPLE, {I4, I4, I4}, nothing);
    On(map, EVENT_KYN_ALLOC_INT64, {I4, BOOL, I4, I4_OUT, I8_OUT},
       [this](win::UINT, Args& a) { AnswerAllocation(a, m_buffers.AllocInt64(a[2].ToI4())); });
}

void CQuorvel2View::OnBeginLink(int x, int y, win::HWND window, int key, int index, int type, int side, int contact) {
    Common().OnBeginLinkEvent(x, y, window, key, index, type, side, contact);
}

// The key is noted in the scratch component even when no component carries it. The record owns
// m_pReserved, and setting it to null after the delete keeps a second grab from deleting it again.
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

// Answers with the type of the link's starting contact while a link is being drawn, and 0
// otherwise.
int CQuorvel2View::OnQueryState() const {
    const CCommon& common = Common();
    return common.m_bDrawingLink == 1 ? common.m_nLinkTypeFrom : 0;
}

void CQuorvel2View::OnRegisterContact(int key, int contact, const std::wstring& name, const std::wstring& description,
                                      float x, float y, int side, int type, int valueKind, bool flagA, bool flagB) {
    CCommon& common = Common();
    // The index of the last registered component is kept, so a run of contacts with one key needs
    // a single search. The remembered index is checked against the table and the key each time,
    // because the record there may have changed since.
    const bool remembered = common.IsValidComponent(m_nLastRegistered) && common.m_Components[m_nLastRegistered].m_nKey == key;
    if (!remembered) m_nLastRegistered = common.FindComponentByKey(key);
    if (!common.IsComponentAlive(m_nLastRegistered)) return;
    common.SetupContact(common.m_Components[m_nLastRegistered], contact, name, description, x, y, side, type, valueKind,
                        flagA, flagB);
}
