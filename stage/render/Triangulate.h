// Cutting simple polygons into triangles (ear clipping), for filled shapes and clip stencils.
#pragma once
#include <vector>

#include "stage/base/Types.h"

namespace stage {

// Triangles covering the simple polygon `points` (either winding), as index triples into
// `points`. Degenerate or self-crossing input still yields triangles (best effort), never a hang.
std::vector<int> triangulatePolygon(const std::vector<Vec2>& points);

} // namespace stage
