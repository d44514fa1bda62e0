/*
 * Answers point and rectangle tests and inverts affine transforms.
 */
#include "stage/base/Types.h"

#include <algorithm>

namespace stage {

bool Rect::contains(Vec2 p) const {
    // Edges are sorted first: a width of -4 from x = 10 spans 6 to 10.
    float x0 = std::min(minX(), maxX()), x1 = std::max(minX(), maxX());
    float y0 = std::min(minY(), maxY()), y1 = std::max(minY(), maxY());
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

bool Rect::intersects(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

Transform Transform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; the caller gets the identity, not an
    // error.
    if (det == 0) return identity();
    float inv = 1.0f / det;
    Transform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

} // namespace stage
