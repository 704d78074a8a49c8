// Geometry of the design view's schematic, free of windows and OpenGL: the zoom levels, the two
// client <-> schematic conversions, zooming about a point, zoom to fit, the visible rectangle
// and the grid spacing per zoom.
//
// The schematic point (X, Y), Y growing upward, is drawn at the client pixel
// (W / 2 + zoom * X - panX, H / 2 - zoom * Y - panY) of a W x H client area.
#pragma once

#include <array>
#include <optional>

namespace schematic {

inline constexpr std::array<float, 11> kZoomLevels{0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f,
                                                   1.5f,    2.0f,   3.0f,  4.0f, 5.0f};
inline constexpr int kDefaultZoomIndex = 5;
inline constexpr int kMaxZoomIndex = static_cast<int>(kZoomLevels.size()) - 1;

struct PointF {
    float x = 0;
    float y = 0;
    bool operator==(const PointF&) const = default;
};

struct Viewport {
    int width = 0;
    int height = 0;
};

// The schematic point under a client point, Y upward: bands, link ends.
PointF ClientToSchematicPoint(float x, float y, Viewport client, PointF pan, float zoom);
// The same without negating Y: the placement and paste point, which the model's "is_new"
// negates itself.
PointF ClientToPlacementPoint(float x, float y, Viewport client, PointF pan, float zoom);
PointF SchematicToClient(PointF point, Viewport client, PointF pan, float zoom);

// The pan that keeps the schematic point under the client point fixed while the zoom changes
// from z0 to z1.
PointF ZoomPanAbout(PointF pan, float clientX, float clientY, Viewport client, float z0, float z1);

// The wheel's new zoom index: one step down for a negative delta, up for a positive one, both
// ends at once with only the first extra button held; kept within the levels.
int WheelZoomIndex(int index, int delta, bool extraButtonOnly);

struct Bounds {
    float left = 0, low = 0, right = 0, high = 0;
};
struct FitResult {
    int zoomIndex = 0;
    PointF pan;
};
// The largest zoom below the fit factor and the pan that centres the bounds; nothing when the
// bounds have no width or no height, or the client area is empty.
std::optional<FitResult> ZoomToFit(const Bounds& bounds, Viewport client);

// The schematic rectangle the client area shows.
Bounds VisibleRect(PointF pan, float zoom, Viewport client);
// A box counts as visible when its centre lies in the visible rectangle grown by half its size.
bool IsBoxVisible(const Bounds& visible, const Bounds& box);
// The two rectangles share a point, edges included.
bool Overlaps(const Bounds& a, const Bounds& b);

struct GridSpacing {
    float major = 0;
    float minor = 0;
};
GridSpacing GridSpacingFor(float zoom);

}  // namespace schematic
