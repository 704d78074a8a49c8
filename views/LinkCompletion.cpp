/*
 * Takes the link being drawn from its loose end to a joined one, or drops it. CompleteLink first
 * runs the tests that leave the model untouched, then writes the target into the current link,
 * tests for a duplicate and either takes the target out again or completes the link. The current
 * link is an entry of m_Links, and m_bDrawingLink says whether its second end is still open. The
 * generator rule is a table lookup that applies to one target ProgID only.
 */
#include "views/LinkCompletion.h"

#include <algorithm>
#include <iterator>

#include "model/CCommon.h"
#include "model/ControlWindow.h"
#include "model/ProgIds.h"
#include "platform/win/Messages.h"

namespace links {

namespace {

struct GeneratorChoice {
    int contact;
    const wchar_t* source;
};

// A contact without a row, such as 1, takes any source. Two contacts may name the same source, as
// 2 and 9 do.
constexpr GeneratorChoice kGeneratorAllSources[] = {
    {2, L"KYN.GeneratorSinus.1"},  {3, L"KYN.GeneratorRadioImp.1"}, {4, L"KYN.GeneratorNoise.1"},
    {5, L"KYN.GeneratorLinCHM.1"}, {6, L"KYN.GeneratorLogCHM.1"},   {7, L"KYN.GeneratorImp.1"},
    {8, L"KYN.GeneratorFile.1"},   {9, L"KYN.GeneratorSinus.1"},    {10, L"KYN.GeneratorAM.1"},
    {11, L"KYN.GeneratorCHM.1"},   {12, L"KYN.GeneratorSaw.1"},     {13, L"KYN.GeneratorInput.1"},
    {14, L"KYN.GeneratorBarker.1"},
};

void EraseLink(CCommon& common, int index) {
    common.m_Links.erase(common.m_Links.begin() + index);
    // Selected links after it move down with it.
    auto& selected = common.m_SelectedLinks;
    // Must come before the renumbering. With {1, 3, 4} selected and link 3 erased, this leaves {1,
    // 4} and the loop makes it {1, 3}; the other way round, 4 would become 3 and be lost too.
    std::erase(selected, static_cast<unsigned>(index));
    for (unsigned& entry : selected)
        if (entry > static_cast<unsigned>(index)) --entry;
}

}  // namespace

const wchar_t* RequiredGeneratorSource(int targetContact) {
    const auto* found = std::find_if(std::begin(kGeneratorAllSources), std::end(kGeneratorAllSources),
                                     [targetContact](const GeneratorChoice& c) { return c.contact == targetContact; });
    return found == std::end(kGeneratorAllSources) ? nullptr : found->source;
}

bool GeneratorAllAccepts(const std::wstring& targetProgId, int targetContact, const std::wstring& sourceProgId) {
    if (targetProgId != kGeneratorAllProgId) return true;
    const wchar_t* required = RequiredGeneratorSource(targetContact);
    return !required || sourceProgId == required;
}

bool AreLinkTypesCompatible(int startType, int targetType) {
    if (startType == 0 || targetType == 0) return false;
    return CCommon::AreContactTypesCompatible(startType, targetType) ||
           CCommon::AreContactTypesCompatible(targetType, startType);
}

Completion CompleteLink(CCommon& common, const LinkTarget& target) {
    if (!common.HasCurrentLink()) return Completion::Unchanged;
    // This reference is used down to the last field written, so no call in between may add or
    // remove entries of m_Links.
    LinkRecord& link = common.m_Links[common.m_nCurrentLink];
    if (target.window == link.m_hFirstWnd && target.contactNumber == link.m_nFirstContact) return Completion::Unchanged;
    if (!AreLinkTypesCompatible(common.m_nLinkTypeFrom, target.contactType)) return Completion::Refused;
    // Both components are looked up from their window handles; target.component is not consulted.
    const int first = common.FindComponentByWindow(link.m_hFirstWnd);
    const int second = common.FindComponentByWindow(target.window);
    if (first == kNoIndex || second == kNoIndex || !common.m_Components[first].Contact(link.m_nFirstContact) ||
        !common.m_Components[second].Contact(target.contactNumber))
        return Completion::Unchanged;
    // The second component is the target and the first the source, whichever way round the types
    // matched above.
    if (!GeneratorAllAccepts(common.m_Components[second].m_strProgID, target.contactNumber,
                             common.m_Components[first].m_strProgID))
        return Completion::Refused;

    common.m_bDrawingLink = 0;
    // The target goes into the link before the duplicate test, so a duplicate has to undo all
    // three assignments for the drawing to go on.
    link.m_hSecondWnd = target.window;
    link.m_nSecondContact = target.contactNumber;
    if (common.IsDuplicateLink(first, second, link.m_nFirstContact, target.contactNumber)) {
        common.m_bDrawingLink = 1;
        link.m_hSecondWnd = win::kNoWindow;
        link.m_nSecondContact = -1;
        return Completion::Duplicate;
    }
    common.CompleteCurrentLink(first, second, link.m_nFirstContact, target.contactNumber);
    link.m_fSecondX = target.x;
    link.m_fSecondY = target.y;
    link.m_nSecondSide = target.contactSide;
    link.m_nSecondComponent = second;
    link.m_bBegun = 0;
    common.SetModified(1);
    // Posted, not sent, so the target handles it only after the link's remaining fields are set
    // and this call has returned.
    if (common.m_Components[second].m_strProgID == kInitializationProgId)
        win::PostMessage(target.window, win::WM_KYN_INITIALIZE, 0, 0);
    return Completion::Joined;
}

// The link is erased only while its second end is open; a completed current link stays. The two
// drawing fields are reset in either case.
void CancelDrawnLink(CCommon& common) {
    if (common.m_bDrawingLink && common.HasCurrentLink()) EraseLink(common, common.m_nCurrentLink);
    common.m_bDrawingLink = 0;
    common.m_nLinkTypeFrom = 0;
}

}  // namespace links
