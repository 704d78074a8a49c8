// The selection rules of the page canvas, free of windows: which components a rubber band or a
// click takes.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Win.h"

namespace canvas {

// A component hosted by the view, with its box in client coordinates.
struct BandCandidate {
    int index = 0;
    win::RECT box;
    std::wstring progId;
    int sortIndex = 0;
};

// A band takes a box when one of the band's two corners lies in it, or when the box lies
// strictly inside the band.
bool BandTakes(const win::RECT& band, const win::RECT& box);

// Less than 2 x 2: the band was a click.
bool IsClickBand(const win::RECT& band);

// The indexes the band appends to a selection that holds selectedBefore entries, in candidate
// order. With Ctrl, blocks and group boxes are skipped once the selection is non-empty. Without
// Ctrl a click over several components keeps only the one with the highest sort index (the
// first of equal ones).
std::vector<int> SelectByBand(const std::vector<BandCandidate>& candidates, const win::RECT& band,
                              bool ctrl, std::size_t selectedBefore);

}  // namespace canvas
