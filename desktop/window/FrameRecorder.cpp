// Recording, comparing and replaying a frame's drawing.
#include "desktop/window/FrameRecorder.h"

#include <algorithm>
#include <utility>

namespace kav::desktop {
namespace {

// Passed to std::equal by both changed() and change(), so a vertex counts as changed when its
// position, its colour or its uv differs.
bool sameVertex(const stage::Vertex& a, const stage::Vertex& b) {
    return a.position == b.position && a.color == b.color && a.uv == b.uv;
}

} // namespace

// Clearing a vector keeps its capacity, so later frames of similar size are recorded without
// allocating again. Clearing `textures` gives up this frame's hold on its pictures.
void FrameRecorder::Frame::clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
    polygons.clear();
    textures.clear();
    recorded = false;
}

void FrameRecorder::beginFrame() {
    // The swap must come before the clear: the frame just finished moves to `previous_` with its
    // textures still held, and only the frame before that is emptied and reused.
    std::swap(previous_, current_);
    current_.clear();
    current_.recorded = true;
}

bool FrameRecorder::changed() const {
    if (!previous_.recorded) return true;
    const Frame& a = current_;
    const Frame& b = previous_;
    return a.commands != b.commands || a.indices != b.indices || a.polygons != b.polygons ||
           !std::equal(a.vertices.begin(), a.vertices.end(), b.vertices.begin(), b.vertices.end(), sameVertex);
}

FrameRecorder::Change FrameRecorder::change() const {
    Change c;
    const Frame& a = current_;
    const Frame& b = previous_;
    // Equal commands mean equal vertex ranges, and with equal totals the offsets below are valid
    // in both frames. Anything else gives no pairing of old and new vertices, so the whole picture
    // counts as changed.
    if (!b.recorded || a.commands != b.commands || a.indices != b.indices || a.polygons != b.polygons ||
        a.vertices.size() != b.vertices.size()) {
        c.everything = true;
        return c;
    }
    for (const Command& command : a.commands) {
        if (command.kind != Kind::Draw || command.vertexCount == 0) continue;
        const stage::Vertex* now = a.vertices.data() + command.firstVertex;
        const stage::Vertex* before = b.vertices.data() + command.firstVertex;
        // One differing vertex marks the whole draw call, so a large batch gives one large box.
        if (std::equal(now, now + command.vertexCount, before, sameVertex)) continue;
        // Starts from a real vertex, since a zero box would stretch to the origin. A quad moving
        // from x 10–20 to x 15–25 ends as x 10–25, which covers the place it left as well.
        Box box{now[0].position.x, now[0].position.y, now[0].position.x, now[0].position.y};
        for (const stage::Vertex* v : {now, before}) {
            for (size_t i = 0; i < command.vertexCount; ++i) join(box, v[i].position.x, v[i].position.y);
        }
        addBox(c.boxes, box);
    }
    return c;
}

void FrameRecorder::join(Box& box, float x, float y) {
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
}

void FrameRecorder::addBox(std::vector<Box>& boxes, Box box) {
    // A box that overlaps others swallows them (and may then overlap more).
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i].overlaps(box)) continue;
            join(box, boxes[i].x0, boxes[i].y0);
            join(box, boxes[i].x1, boxes[i].y1);
            boxes.erase(boxes.begin() + static_cast<long>(i));
            joined = true;
            // The grown box may now reach one already passed, so the search restarts. With A at x
            // 0–5, y 0–5 and B at x 4–20, y 10–20, a new box at x 8–12, y 3–12 misses A but joins
            // B into x 4–20, y 3–20, which then takes in A.
            break;
        }
    }
    boxes.push_back(box);
    // A fifth separate box collapses the list into one; Window::present() replays the whole frame
    // once per box, so the limit bounds that work.
    if (boxes.size() <= kMostBoxes) return;
    Box all = boxes.front();
    for (const Box& b : boxes) {
        join(all, b.x0, b.y0);
        join(all, b.x1, b.y1);
    }
    boxes.assign(1, all);
}

void FrameRecorder::replay(stage::Renderer& out) const {
    for (const Command& c : current_.commands) {
        switch (c.kind) {
        case Kind::Draw:
            // Indices are kept as the caller gave them, counted from the call's own first vertex,
            // so the vertex pointer is offset and the indices need no rebasing.
            out.drawTriangles(c.texture, current_.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
                              current_.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
            break;
        case Kind::BeginClip: out.beginClip(); break;
        case Kind::EndClip: {
            std::vector<stage::Polygon> stencil(
                current_.polygons.begin() + static_cast<long>(c.firstPolygon),
                current_.polygons.begin() + static_cast<long>(c.firstPolygon + c.polygonCount));
            out.endClip(stencil, c.inverted);
            break;
        }
        }
    }
}

void FrameRecorder::drawTriangles(const stage::Texture* texture, const stage::Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
    if (vertexCount <= 0) return;
    Command c;
    c.kind = Kind::Draw;
    c.texture = texture;
    c.firstVertex = current_.vertices.size();
    c.vertexCount = static_cast<size_t>(vertexCount);
    c.firstIndex = current_.indices.size();
    c.indexCount = indices && indexCount > 0 ? static_cast<size_t>(indexCount) : 0;
    current_.vertices.insert(current_.vertices.end(), vertices, vertices + vertexCount);
    if (c.indexCount) current_.indices.insert(current_.indices.end(), indices, indices + indexCount);
    // Only the last entry is checked, so drawing A, A, B, A holds A twice, which costs just an
    // extra reference.
    if (texture && (current_.textures.empty() || current_.textures.back().get() != texture)) {
        current_.textures.emplace_back(const_cast<stage::Texture*>(texture));
    }
    current_.commands.push_back(c);
}

void FrameRecorder::beginClip() {
    Command c;
    c.kind = Kind::BeginClip;
    current_.commands.push_back(c);
}

void FrameRecorder::endClip(const std::vector<stage::Polygon>& stencil, bool inverted) {
    Command c;
    c.kind = Kind::EndClip;
    // Taken before the insert: with 3 polygons stored, a stencil of 2 gets first 3 and count 2.
    c.firstPolygon = current_.polygons.size();
    c.polygonCount = stencil.size();
    c.inverted = inverted;
    current_.polygons.insert(current_.polygons.end(), stencil.begin(), stencil.end());
    current_.commands.push_back(c);
}

} // namespace kav::desktop
