// Ear clipping: O(n³) at worst per polygon, which is plenty for stencil rectangles and drawn shapes.
#include "stage/render/Triangulate.h"

#include <cmath>

namespace stage {
namespace {

double cross(Vec2 o, Vec2 a, Vec2 b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Inside the counter-clockwise triangle abc or on its edges.
bool insideOrOnEdge(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

} // namespace

std::vector<int> triangulatePolygon(const std::vector<Vec2>& points) {
    std::vector<int> out;
    const size_t n = points.size();
    if (n < 3) return out;
    for (const Vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
    }
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % n];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    std::vector<int> ring(n);
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<int>(area >= 0 ? i : n - 1 - i);

    auto turnAt = [&](size_t i) {
        const size_t m = ring.size();
        return cross(points[ring[(i + m - 1) % m]], points[ring[i]], points[ring[(i + 1) % m]]);
    };
    while (ring.size() > 3) {
        // Corners that add no area (repeated or collinear points) go first: an ear test must not
        // trip over them.
        bool dropped = false;
        for (size_t i = 0; i < ring.size() && ring.size() > 3; ++i) {
            if (turnAt(i) == 0) {
                ring.erase(ring.begin() + static_cast<long>(i));
                dropped = true;
                break;
            }
        }
        if (dropped) continue;
        const size_t m = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < m; ++i) {
            if (turnAt(i) < 0) continue; // reflex corner
            int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
            const Vec2 &a = points[ia], &b = points[ib], &c = points[ic];
            // An ear holds no reflex corner, not even on its edges (a corner on the diagonal would
            // let the triangle reach across a notch).
            bool blocked = false;
            for (size_t k = 0; k < m && !blocked; ++k) {
                int j = ring[k];
                if (j == ia || j == ib || j == ic || turnAt(k) > 0) continue;
                const Vec2& p = points[j];
                if (p == a || p == b || p == c) continue;
                blocked = insideOrOnEdge(p, a, b, c);
            }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // No ear: the polygon crosses itself. Cut a corner anyway so that the loop ends.
            out.insert(out.end(), {ring[0], ring[1], ring[2]});
            ring.erase(ring.begin() + 1);
        }
    }
    if (cross(points[ring[0]], points[ring[1]], points[ring[2]]) != 0)
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

} // namespace stage
