/*
 * Works out which candidate boxes a rubber band or a click takes. Each box passes a geometric
 * test, then a container filter that applies with Ctrl, and a click without Ctrl is finally cut
 * down to one entry. Everything is computed from the arguments, so the caller supplies the size of
 * its present selection and merges the returned indexes itself.
 */
#include "views/CanvasSelection.h"

#include <algorithm>

namespace canvas {

namespace {

// Containers that a Ctrl band must not pull into a selection it extends.
bool IsContainer(const std::wstring& progId) {
    return progId == L"KYN.BlockCtrl.1" || progId == L"KYN.GroupBoxCtrl.1";
}

bool StrictlyInside(const win::RECT& inner, const win::RECT& outer) {
    return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right &&
           inner.bottom < outer.bottom;
}

}  // namespace

bool BandTakes(const win::RECT& band, const win::RECT& box) {
    return win::PtInRect(box, {band.left, band.top}) || win::PtInRect(box, {band.right, band.bottom}) ||
           StrictlyInside(box, band);
}

bool IsClickBand(const win::RECT& band) { return band.Width() < 2 && band.Height() < 2; }

std::vector<int> SelectByBand(const std::vector<BandCandidate>& candidates, const win::RECT& band,
                              bool ctrl, std::size_t selectedBefore) {
    std::vector<const BandCandidate*> taken;
    for (const BandCandidate& candidate : candidates) {
        if (!BandTakes(band, candidate.box)) continue;
        // Entries taken earlier in this loop count too: with Ctrl and nothing selected before, a
        // container that comes first is accepted, and containers after it are skipped.
        if (ctrl && selectedBefore + taken.size() > 0 && IsContainer(candidate.progId)) continue;
        taken.push_back(&candidate);
    }
    if (!ctrl && IsClickBand(band) && taken.size() >= 2) {
        const auto top = std::max_element(taken.begin(), taken.end(), [](const auto* a, const auto* b) {
            return a->sortIndex < b->sortIndex;
        });
        taken = {*top};
    }
    std::vector<int> indexes;
    for (const BandCandidate* candidate : taken) indexes.push_back(candidate->index);
    return indexes;
}

}  // namespace canvas
