// Finishing the link being drawn on a target contact (the design view's completion), and the
// rules it applies: the type rule tried both ways, the duplicate test, and the generator choice
// of a "KYN.GeneratorAll.1" target, which is applied before the components hear of the link.
#pragma once

#include <string>

#include "platform/win/Win.h"

class CCommon;

namespace links {

// The source ProgID a "KYN.GeneratorAll.1" contact accepts, or null when it takes any.
const wchar_t* RequiredGeneratorSource(int targetContact);
bool GeneratorAllAccepts(const std::wstring& targetProgId, int targetContact, const std::wstring& sourceProgId);

// Neither type is 0 and the rule holds as (start, target) or as (target, start).
bool AreLinkTypesCompatible(int startType, int targetType);

struct LinkTarget {
    float x = 0;
    float y = 0;
    win::HWND window;
    int component = 0;
    int contactType = 0;
    int contactSide = 0;
    int contactNumber = 0;
};

enum class Completion {
    Unchanged,   // the start contact again, no current link or a missing component
    Refused,     // incompatible type or generator: the link stays being drawn
    Duplicate,   // the same two contacts are linked already: the link stays being drawn
    Joined,      // the link is complete and the components know of it
};

// Completes the current link of the model on the target. Joined marks the project modified
// and posts WM_KYN_INITIALIZE to an initialisation component that the link reaches.
Completion CompleteLink(CCommon& common, const LinkTarget& target);

// Removes the link being drawn, if any, and ends the drawing.
void CancelDrawnLink(CCommon& common);

}  // namespace links
