// Recording, comparing and replaying a frame's drawing.
#include "desktop/window/FrameRecorder.h"

#include <algorithm>
#include <utility>

namespace kav::desktop {
namespace {

bool sameVertex(const stage::Vertex& a, const stage::Vertex& b) {
    return a.position == b.position && a.color == b.color && a.uv == b.uv;
}

} // namespace

void FrameRecorder::Frame::clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
    polygons.clear();
    textures.clear();
    recorded = false;
}

void FrameRecorder::beginFrame() {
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

void FrameRecorder::replay(stage::Renderer& out) const {
    for (const Command& c : current_.commands) {
        switch (c.kind) {
        case Kind::Draw:
            out.drawTriangles(c.texture, current_.vertices.data() + c.firstVertex, static_cast<int>(c.vertexCount),
                              current_.indices.data() + c.firstIndex, static_cast<int>(c.indexCount));
            break;
        case Kind::BeginClip:
            out.beginClip();
            break;
        case Kind::EndClip: {
            std::vector<stage::Polygon> stencil(current_.polygons.begin() + static_cast<long>(c.firstPolygon),
                                                current_.polygons.begin() +
                                                    static_cast<long>(c.firstPolygon + c.polygonCount));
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
    c.firstPolygon = current_.polygons.size();
    c.polygonCount = stencil.size();
    c.inverted = inverted;
    current_.polygons.insert(current_.polygons.end(), stencil.begin(), stencil.end());
    current_.commands.push_back(c);
}

} // namespace kav::desktop
