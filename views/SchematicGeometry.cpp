/*
 * Converts between client pixels and schematic coordinates, and derives pans, zoom steps, fits and
 * grid steps from plain values. The functions keep no state, so the caller holds the pan and the
 * zoom. A conversion measures the pixel from the centre of the client area, adds the pan and
 * divides by the zoom, so pans are in pixels and a zoom of 0 must not reach it.
 */
#include "views/SchematicGeometry.h"

#include <algorithm>
#include <cmath>

namespace schematic {

namespace {

float HalfWidth(Viewport client) { return static_cast<float>(client.width) / 2; }
float HalfHeight(Viewport client) { return static_cast<float>(client.height) / 2; }

bool NearlyEqual(float value, float target, float relativeTolerance) {
    return std::fabs(value - target) <= target * relativeTolerance;
}

}  // namespace

PointF ClientToSchematicPoint(float x, float y, Viewport client, PointF pan, float zoom) {
    return {(x - HalfWidth(client) + pan.x) / zoom, -(y - HalfHeight(client) + pan.y) / zoom};
}

PointF ClientToPlacementPoint(float x, float y, Viewport client, PointF pan, float zoom) {
    return {(x - HalfWidth(client) + pan.x) / zoom, (y - HalfHeight(client) + pan.y) / zoom};
}

PointF SchematicToClient(PointF point, Viewport client, PointF pan, float zoom) {
    return {HalfWidth(client) + zoom * point.x - pan.x, HalfHeight(client) - zoom * point.y - pan.y};
}

PointF ZoomPanAbout(PointF pan, float clientX, float clientY, Viewport client, float z0, float z1) {
    const float px = clientX - HalfWidth(client);
    const float py = clientY - HalfHeight(client);
    // Dividing by z0 gives the schematic coordinate under the pointer, and scaling by z1 less the
    // offset gives the new pan. With no pan and px at 100, going from 1 to 2 gives a pan of 100.
    return {(pan.x + px) / z0 * z1 - px, (pan.y + py) / z0 * z1 - py};
}

int WheelZoomIndex(int index, int delta, bool extraButtonOnly) {
    if (delta == 0) return index;
    if (extraButtonOnly) return delta < 0 ? 0 : kMaxZoomIndex;
    return std::clamp(index + (delta < 0 ? -1 : 1), 0, kMaxZoomIndex);
}

std::optional<FitResult> ZoomToFit(const Bounds& bounds, Viewport client) {
    const float width = bounds.right - bounds.left;
    const float height = bounds.high - bounds.low;
    if (width <= 0 || height <= 0 || client.width <= 0 || client.height <= 0) return std::nullopt;
    const float fit = std::min(static_cast<float>(client.height) / height, static_cast<float>(client.width) / width);
    FitResult result;
    // The levels ascend, so the last one strictly below the fit stays. A 1000 by 1000 area in 800
    // by 600 pixels fits at 0.6, which picks 0.5; with no level below the fit, index 0 remains.
    for (int i = 0; i <= kMaxZoomIndex; ++i)
        if (kZoomLevels[i] < fit) result.zoomIndex = i;
    const float zoom = kZoomLevels[result.zoomIndex];
    result.pan = {(bounds.left + bounds.right) / 2 * zoom, -(bounds.low + bounds.high) / 2 * zoom};
    return result;
}

Bounds VisibleRect(PointF pan, float zoom, Viewport client) {
    // Client Y grows downward, so the low edge comes from the bottom of the client area.
    return {(pan.x - HalfWidth(client)) / zoom, -(pan.y + HalfHeight(client)) / zoom,
            (pan.x + HalfWidth(client)) / zoom, -(pan.y - HalfHeight(client)) / zoom};
}

bool Overlaps(const Bounds& a, const Bounds& b) {
    return a.left <= b.right && b.left <= a.right && a.low <= b.high && b.low <= a.high;
}

bool IsBoxVisible(const Bounds& visible, const Bounds& box) {
    const float halfWidth = (box.right - box.left) / 2;
    const float halfHeight = (box.high - box.low) / 2;
    const float cx = box.left + halfWidth;
    const float cy = box.low + halfHeight;
    return cx >= visible.left - halfWidth && cx <= visible.right + halfWidth && cy >= visible.low - halfHeight &&
           cy <= visible.high + halfHeight;
}

GridSpacing GridSpacingFor(float zoom) {
    constexpr float kCoarseTolerance = 0.000625f;   // 0.0625 percent
    constexpr float kCoarsestTolerance = 0.0003125f;
    float major = 250;
    if (NearlyEqual(zoom, 0.125f, kCoarseTolerance)) major = 1000;
    else if (NearlyEqual(zoom, 0.0625f, kCoarsestTolerance)) major = 2000;
    return {major, major / 10};
}

}  // namespace schematic
