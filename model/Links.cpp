// Links: begin, join with the duplicate test, notify both ends and their twins, unlink.
#include "model/CCommon.h"
#include "model/ComponentInterface.h"
#include "platform/win/Messages.h"
#include "model/ControlWindow.h"
#include "model/TableIndexes.h"

namespace {

win::HWND WindowOf(const ControlWindow* control) { return control ? control->GetSafeHwnd() : win::kNoWindow; }

}  // namespace

bool CCommon::HasCurrentLink() const {
    // kNoLink is 65536, a positive number, so it is the size test that turns it away: in a table
    // of three links only 0 to 2 pass.
    return m_nCurrentLink >= 0 && static_cast<std::size_t>(m_nCurrentLink) < m_Links.size();
}

void CCommon::AddLink(HostView*) {
    // The new link goes to the end of the table, so with three links there already the current
    // link becomes index 3.
    m_Links.emplace_back();
    m_nCurrentLink = static_cast<int>(m_Links.size()) - 1;
}

bool CCommon::BeginLink(int index, int contact) {
    if (!IsValidComponent(index) || !IsContactNumber(contact)) {
        // A refused begin also forgets the link begun before, so a join that follows returns -1
        // instead of completing that older link.
        m_nCurrentLink = kNoLink;
        return false;
    }
    AddLink(nullptr);
    // The reference is taken after AddLink, because growing the vector can move its records.
    LinkRecord& link = m_Links[m_nCurrentLink];
    link.m_hFirstWnd = WindowOf(m_Components[index].m_pControl);
    link.m_nFirstContact = contact;
    return true;
}

void CCommon::OnBeginLinkEvent(int x, int y, win::HWND firstWindow, int key, int /*firstIndex*/,
                               int contactType, int firstSide, int firstContact) {
    if (contactType == 0) return;
    m_ScratchComponent.m_nKey = key;
    // The event's own index is not trusted: the record found by the key is the first end.
    const int index = FindComponentByKey(key);
    // Unlike BeginLink, a refusal here leaves m_nCurrentLink as it was.
    if (index == kNoIndex || !IsContactNumber(firstContact)) return;
    m_bDrawingLink = 1;
    AddLink(nullptr);
    m_nLinkTypeFrom = contactType;
    LinkRecord& link = m_Links[m_nCurrentLink];
    link.m_hFirstWnd = firstWindow;
    link.m_nFirstContact = firstContact;
    link.m_nFirstComponent = index;
    link.m_fFirstX = static_cast<float>(x);
    link.m_fFirstY = static_cast<float>(y);
    link.m_bBegun = 1;
    link.m_nFirstSide = firstSide;
}

bool CCommon::IsDuplicateLink(int first, int second, int firstContact, int secondContact) const {
    if (!IsValidComponent(first) || !IsValidComponent(second)) return false;
    // The key keeps the direction of the link: contact 1 of A to contact 2 of B gives another key
    // than contact 2 of B to contact 1 of A. The ends are named by component GUID, so the key does
    // not depend on table positions.
    const LinkKeyIndex::Key key{m_Components[first].m_Guid, m_Components[second].m_Guid, firstContact, secondContact};
    return m_pIndexes->links.Contains(m_Links, key, m_nCurrentLink);
}

// Returns -1 when an argument is out of range or no link is current. A joined link and a discarded
// duplicate both return 0, so the result does not tell them apart.
int CCommon::JoinContacts(int first, int second, int firstContact, int secondContact) {
    if (!IsValidComponent(first) || !IsValidComponent(second) || !IsContactNumber(firstContact) ||
        !IsContactNumber(secondContact) || !HasCurrentLink())
        return -1;
    ComponentRecord& a = m_Components[first];
    ComponentRecord& b = m_Components[second];
    const win::HWND aWindow = WindowOf(a.m_pControl);
    const win::HWND bWindow = WindowOf(b.m_pControl);
    // Both keys are refreshed from the windows the controls have now, before the link is tested or
    // completed.
    a.m_nKey = aWindow.ToI4();
    b.m_nKey = bWindow.ToI4();
    m_ScratchComponent.m_nKey = a.m_nKey;

    LinkRecord& link = m_Links[m_nCurrentLink];
    if (IsDuplicateLink(first, second, firstContact, secondContact)) {
        link.m_hSecondWnd = win::kNoWindow;
        link.m_nSecondContact = -1;
        // m_nCurrentLink is not changed here. When the erased link was the last one, say index 3
        // of four, it now equals the table size and HasCurrentLink answers false until the next
        // AddLink.
        m_Links.erase(m_Links.begin() + m_nCurrentLink);
        return 0;
    }
    CompleteCurrentLink(first, second, firstContact, secondContact);
    return 0;
}

// Expects what JoinContacts has checked: valid indexes, contact numbers from 1 to 100 and a
// current link. The contact slots are dereferenced below without a null test.
void CCommon::CompleteCurrentLink(int first, int second, int firstContact, int secondContact) {
    ComponentRecord& a = m_Components[first];
    ComponentRecord& b = m_Components[second];
    LinkRecord& link = m_Links[m_nCurrentLink];
    link.m_hSecondWnd = WindowOf(b.m_pControl);
    link.m_nSecondContact = secondContact;
    NotifyLinkedControls(first, second, firstContact, secondContact);

    link.m_hFirstWnd = WindowOf(a.m_pControl);
    link.m_FirstGuid = a.m_Guid;
    link.m_SecondGuid = b.m_Guid;
    link.m_nFirstContact = firstContact;
    link.m_nFirstComponent = first;
    link.m_nSecondComponent = second;
    ContactRecord& aContact = *a.Contact(firstContact);
    ContactRecord& bContact = *b.Contact(secondContact);
    link.m_nFirstSide = aContact.m_nSide;
    link.m_nSecondSide = bContact.m_nSide;
    // The flag starts at 1 in a new record and is only cleared here, when the two ends sit in
    // different views.
    if (a.m_pHostView != b.m_pHostView) link.m_bSameView = 0;

    m_nLinkTypeFrom = aContact.m_nType;
    m_nLinkTypeTo = bContact.m_nType;
    SetLinkColorFromTypes();
    aContact.m_bLinked = 1;
    bContact.m_bLinked = 1;
}

// Pairs each end and its twin with the other end and its twin. A missing twin or an invalid index
// gives a null pointer in its pairs, so callers must test both members.
std::array<std::pair<ControlWindow*, ControlWindow*>, 4> CCommon::LinkedPairs(int first, int second) const {
    auto control = [this](int index) { return IsValidComponent(index) ? m_Components[index].m_pControl : nullptr; };
    auto twinControl = [&](int index) { return IsValidComponent(index) ? control(FindTwinComponent(index)) : nullptr; };
    ControlWindow* a = control(first);
    ControlWindow* b = control(second);
    ControlWindow* aTwin = twinControl(first);
    ControlWindow* bTwin = twinControl(second);
    return {{{a, b}, {a, bTwin}, {aTwin, bTwin}, {aTwin, b}}};
}

void CCommon::NotifyLinkedControls(int first, int second, int firstContact, int secondContact) {
    // The result of each pair is dropped, so a control that fails does not keep the other pairs
    // from being told. With twins on both sides four pairs are linked; without twins only the
    // first pair is.
    for (const auto& [own, peer] : LinkedPairs(first, second))
        if (own && peer) LinkContacts(own, firstContact, peer, secondContact);
}

// Tells both controls about each other, own first. -1 means own failed and peer was never asked;
// -2 means own accepted the link but peer failed. 0 also covers a pair where a control or its
// window is absent.
int CCommon::LinkContacts(ControlWindow* own, int ownContact, ControlWindow* peer, int peerContact) {
    if (!own || !peer || !own->GetSafeHwnd() || !peer->GetSafeHwnd()) return 0;
    const win::HWND ownWindow = own->GetSafeHwnd();
    const win::HWND peerWindow = peer->GetSafeHwnd();
    try {
        component::Link(*own, ownWindow, ownContact, peerWindow, peerContact);
    } catch (const com::ComError&) {
        return -1;
    }
    try {
        component::Link(*peer, peerWindow, peerContact, ownWindow, ownContact);
    } catch (const com::ComError&) {
        return -2;
    }
    return 0;
}

// Each end receives the other end's window and its own contact number. The messages are posted, so
// this returns without waiting for the controls to handle them.
void CCommon::PostUnlink(const LinkRecord& link) {
    auto post = [](ControlWindow* end, ControlWindow* other, int contact) {
        if (!end || !other) return;
        win::PostMessage(end->GetSafeHwnd(), win::WM_KYN_UNLINK, static_cast<win::WPARAM>(other->GetSafeHwnd().value),
                         contact);
    };
    // The ends are looked up by window, so the components must still be in the table. If either
    // index is invalid, every pair has a null member and nothing is posted.
    const int first = FindComponentByWindow(link.m_hFirstWnd);
    const int second = FindComponentByWindow(link.m_hSecondWnd);
    for (const auto& [own, peer] : LinkedPairs(first, second)) {
        post(own, peer, link.m_nFirstContact);
        post(peer, own, link.m_nSecondContact);
    }
}
