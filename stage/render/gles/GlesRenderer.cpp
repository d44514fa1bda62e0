// Drawing through OpenGL ES 2.
#include "stage/render/gles/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/Texture.h"
#include "stage/render/Triangulate.h"

namespace stage {

// Collects triangles as clip-space vertices and draws them in one GL call per run that shares a
// texture; clipped children go to off-screen layers laid back through the stencil buffer.
// drawTriangles fills the batch and flush empties it, which must happen before the texture, target
// or stencil state it relies on changes. beginClip and endClip work as a stack and recycle their
// layers through a spare list. beginFrame comes first, since it sets the scales, layer size and GL
// state the rest uses. Uploaded textures share this flag with the renderer, so either can be
// destroyed first, and contextLost stops both from freeing through GL.
struct GlesRenderer::Shared {
    bool contextAlive = true;
};

namespace {

// Positions arrive in clip space already, computed by drawTriangles or fixed in drawLayer, so
// there is no matrix to set.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_uv;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

// One program serves solid and textured triangles: with u_textured at 0 the texel is white and the
// vertex colour comes out unchanged.
constexpr const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_textured;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    vec4 texel = u_textured > 0.5 ? texture2D(u_texture, v_uv) : vec4(1.0);
    gl_FragColor = texel * v_color;
}
)";

// Returns 0 on failure, which is never the name of a real shader, so the constructor can test for
// it.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        logError(std::string("GlesRenderer: shader does not compile: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A texture uploaded for one renderer; deleted with the texture while its context lives.
class GlesUpload final : public TextureUpload {
public:
    GlesUpload(GLuint name, std::shared_ptr<GlesRenderer::Shared> shared) : name(name), shared(std::move(shared)) {}
    ~GlesUpload() override {
        // The flag is read through the shared pointer, so this also works when the renderer was
        // destroyed before the texture.
        if (shared->contextAlive) glDeleteTextures(1, &name);
    }
    GLuint name;
    // The filter last set on this texture; textureFor compares it with the renderer's and changes
    // it only when they differ.
    bool smooth = false;
    std::shared_ptr<GlesRenderer::Shared> shared;
};

// Leaves the texture bound, which is harmless to the batch because flush binds its own. The
// minifying filter has to be set: GL's default expects mipmaps, and none are made here.
void setFilter(GLuint texture, bool smooth) {
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Straight alpha over the target: rgb = src·a + dst·(1 − a), alpha = a + dst·(1 − a).
void straightBlend() { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

} // namespace

// On a failure program_ stays 0, and the frame, drawing and clipping calls then return at once.
GlesRenderer::GlesRenderer() : shared_(std::make_shared<Shared>()) {
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // GL only marks attached shaders for deletion; they go away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        logError("GlesRenderer: the shader does not link");
        glDeleteProgram(program);
        return;
    }
    program_ = program;
    aPosition_ = glGetAttribLocation(program, "a_position");
    aColor_ = glGetAttribLocation(program, "a_color");
    aUv_ = glGetAttribLocation(program, "a_uv");
    uTexture_ = glGetUniformLocation(program, "u_texture");
    uTextured_ = glGetUniformLocation(program, "u_textured");
    glGenBuffers(1, &buffer_);
}

GlesRenderer::~GlesRenderer() {
    if (shared_->contextAlive) {
        releaseLayers();
        if (buffer_) glDeleteBuffers(1, &buffer_);
        if (program_) glDeleteProgram(program_);
    }
    // Needed with or without a context: each upload checks the shared flag itself before it frees
    // its texture.
    Texture::forgetRenderer(this);
}

void GlesRenderer::contextLost() {
    // Cleared before anything else, so that uploads destroyed from here on skip glDeleteTextures.
    shared_->contextAlive = false;
    Texture::forgetRenderer(this);
    clips_.clear();
    spareLayers_.clear();
    batch_.clear();
    // Without a program, later frame, draw and clip calls do nothing, and valid() turns false.
    program_ = buffer_ = 0;
}

// ---- Frames ------------------------------------------------------------------------------------

void GlesRenderer::beginFrame(int width, int height, Color4B clear) {
    if (!program_) return;
    endFrame();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    frameBuffer_ = static_cast<unsigned>(bound);
    if (width != outW_ || height != outH_) {
        releaseLayers(); // clip layers are the size of the output
        outW_ = width;
        outH_ = height;
    }
    const Size design = Director::instance().designSize();
    designH_ = design.height;
    // Output pixels per design point: 960 pixels over a design width of 480 gives 2. A design size
    // of zero falls back to 1.
    sx_ = design.width > 0 ? static_cast<float>(outW_) / design.width : 1;
    sy_ = design.height > 0 ? static_cast<float>(outH_) / design.height : 1;
    // At a scale of 1 nearest sampling keeps texels sharp. 801 pixels for 800 points gives
    // 1.00125, which is past the tolerance and selects linear filtering.
    smooth_ = std::fabs(sx_ - 1) > 1e-4f || std::fabs(sy_ - 1) > 1e-4f;
    drawCalls_ = triangles_ = 0;
    glViewport(0, 0, outW_, outH_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // The scissor and the colour mask also limit glClear, so both are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    straightBlend();
    glUseProgram(program_);
    // Sets a uniform of the program in use, so it has to follow glUseProgram. The sampler reads
    // unit 0, the unit that later texture binds go to.
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
}

void GlesRenderer::endFrame() {
    if (!program_) return;
    // Goes first, while the target these triangles were meant for is still bound.
    flush();
    // A clip left open (a drawing that stopped mid-tree) is dropped so that the next frame starts clean.
    while (!clips_.empty()) {
        giveBackLayer(clips_.back());
        clips_.pop_back();
    }
    // Leaves the frame's own framebuffer bound, also after dropped clips, so readPixel then reads
    // the finished frame.
    bindTarget(frameBuffer_);
}

// ---- Triangles ---------------------------------------------------------------------------------

bool GlesRenderer::prepareTexture(const Texture* texture) {
    // A failed upload does not change the answer: textureFor keeps nothing for it, so the next
    // draw tries again.
    if (texture && shared_->contextAlive && program_) textureFor(*texture);
    return true;
}

// Returns the GL name of this renderer's upload, made on first use, or 0 when the image is empty
// or GL refuses it; drawTriangles then skips the draw.
unsigned GlesRenderer::textureFor(const Texture& texture) {
    auto* kept = static_cast<GlesUpload*>(texture.upload(this));
    if (!kept) {
        const Image& image = texture.image();
        if (image.empty()) return 0;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        // OpenGL ES 2 samples textures whose sides are not powers of two only with clamped edges
        // and no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (glGetError() != GL_NO_ERROR) {
            logError("GlesRenderer: cannot upload \"" + texture.name() + "\"");
            glDeleteTextures(1, &name);
            return 0;
        }
        setFilter(name, smooth_);
        kept = static_cast<GlesUpload*>(texture.keepUpload(this, std::make_unique<GlesUpload>(name, shared_)));
        kept->smooth = smooth_;
    }
    // The output scale can change between frames; textures already uploaded follow it here, at
    // their next use.
    if (kept->smooth != smooth_) {
        setFilter(kept->name, smooth_);
        kept->smooth = smooth_;
    }
    return kept->name;
}

void GlesRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount) {
    if (!program_ || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    // Drops an incomplete last triangle: 8 indices draw as 6.
    indexCount -= indexCount % 3;
    // All indices are checked before any vertex is added, so a bad one drops the whole call and
    // never leaves part of a triangle in the batch.
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    unsigned name = 0;
    if (texture) {
        // Looked up before flushing: an upload binds its texture, which the batch does not mind.
        name = textureFor(*texture);
        if (!name) return;
    }
    // flush draws with batchTexture_, so it must run before the new name replaces the old.
    if (name != batchTexture_) flush();
    batchTexture_ = name;
    const float toClipX = 2.0f / static_cast<float>(std::max(outW_, 1));
    const float toClipY = 2.0f / static_cast<float>(std::max(outH_, 1));
    for (int i = 0; i < indexCount; ++i) {
        const Vertex& v = vertices[indices[i]];
        // Design y runs up and pixel y runs down. With a 480 × 800 design on 960 × 1600 pixels,
        // the point (240, 600) becomes pixel (480, 400), then clip (0, 0.5).
        const float px = v.position.x * sx_, py = (designH_ - v.position.y) * sy_;
        batch_.push_back(
            {px * toClipX - 1.0f, 1.0f - py * toClipY, v.color.r, v.color.g, v.color.b, v.color.a, v.uv.x, v.uv.y});
    }
}

void GlesRenderer::flush() {
    if (batch_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Gives the buffer new storage of just this size on every flush, so a batch may grow freely
    // and earlier draws keep their data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GlVertex)), batch_.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(static_cast<GLuint>(aPosition_));
    glEnableVertexAttribArray(static_cast<GLuint>(aColor_));
    glEnableVertexAttribArray(static_cast<GLuint>(aUv_));
    glVertexAttribPointer(static_cast<GLuint>(aPosition_), 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    // Normalised: bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(static_cast<GLuint>(aColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, r)));
    glVertexAttribPointer(static_cast<GLuint>(aUv_), 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    glUniform1f(uTextured_, batchTexture_ ? 1.0f : 0.0f);
    if (batchTexture_) glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++drawCalls_;
    // Mask polygons and layer quads pass through here too, so they count in both totals.
    triangles_ += static_cast<long>(batch_.size() / 3);
    batch_.clear();
}

// ---- Clipping ----------------------------------------------------------------------------------

void GlesRenderer::bindTarget(unsigned framebuffer) { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

GlesRenderer::Layer GlesRenderer::takeLayer() {
    if (!spareLayers_.empty()) {
        // Has the current output size, because beginFrame releases the spares when that size
        // changes. It still holds old pixels, which beginClip clears.
        Layer layer = spareLayers_.back();
        spareLayers_.pop_back();
        return layer;
    }
    Layer layer;
    glGenTextures(1, &layer.texture);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outW_, outH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &layer.stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, layer.stencil);
    // Serves nested clips: an inner endClip marks its polygons in the stencil buffer of the layer
    // below it.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, outW_, outH_);
    glGenFramebuffers(1, &layer.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, layer.stencil);
    // An empty layer, with framebuffer 0, tells the callers that there is none; the next beginClip
    // tries again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logError("GlesRenderer: no render target, clipping is off");
        glDeleteFramebuffers(1, &layer.framebuffer);
        glDeleteRenderbuffers(1, &layer.stencil);
        glDeleteTextures(1, &layer.texture);
        return {};
    }
    return layer;
}

void GlesRenderer::giveBackLayer(Layer layer) {
    // Empty layers are not kept, or takeLayer would hand them out again instead of trying to make
    // a real one.
    if (layer.framebuffer) spareLayers_.push_back(layer);
}

void GlesRenderer::releaseLayers() {
    for (Layer& layer : spareLayers_) {
        glDeleteFramebuffers(1, &layer.framebuffer);
        glDeleteRenderbuffers(1, &layer.stencil);
        glDeleteTextures(1, &layer.texture);
    }
    spareLayers_.clear();
}

void GlesRenderer::beginClip() {
    if (!program_) return;
    // What is batched belongs to the target still bound, so it is drawn before the switch.
    flush();
    Layer layer = takeLayer();
    // Pushed even when empty, so that each endClip pops the level its own beginClip opened.
    clips_.push_back(layer);
    if (!layer.framebuffer) { // the children are drawn unclipped into the target below
        bindTarget(clips_.size() > 1 ? clips_[clips_.size() - 2].framebuffer : frameBuffer_);
        return;
    }
    bindTarget(layer.framebuffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlesRenderer::endClip(const std::vector<Polygon>& stencil, bool inverted) {
    if (!program_ || clips_.empty()) return;
    // Draws the last clipped children while their layer is still the target.
    flush();
    Layer layer = clips_.back();
    clips_.pop_back();
    // The innermost open layer below, or the frame's framebuffer.
    unsigned below = frameBuffer_;
    for (auto it = clips_.rbegin(); it != clips_.rend(); ++it) {
        if (it->framebuffer) {
            below = it->framebuffer;
            break;
        }
    }
    bindTarget(below);
    if (!layer.framebuffer) return;

    // Mark the stencil polygons, then lay the layer (premultiplied: it was drawn from transparent
    // black) over the target where the mark is (or is not).
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Each covered pixel gets the value 1, however many polygons overlap there, so the mark is
    // their union.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // The polygons must leave only the mark, no colour, on the target.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const Polygon& polygon : stencil) {
        const std::vector<int> triangles = triangulatePolygon(polygon);
        std::vector<Vertex> corners;
        for (const Vec2& p : polygon) corners.push_back({p, {255, 255, 255, 255}, {0, 0}});
        if (!triangles.empty())
            drawTriangles(nullptr, corners.data(), static_cast<int>(corners.size()), triangles.data(),
                          static_cast<int>(triangles.size()));
    }
    // The mark has to be drawn before the colour mask and stencil test change below.
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // With no polygons nothing is marked: the layer vanishes, or shows whole when inverted.
    glStencilFunc(inverted ? GL_NOTEQUAL : GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawLayer(layer);
    glDisable(GL_STENCIL_TEST);
    giveBackLayer(layer);
}

void GlesRenderer::drawLayer(const Layer& layer) {
    // The layer covers the output exactly: clip space corners, its texture the right way up.
    const GlVertex quad[6] = {{-1, -1, 255, 255, 255, 255, 0, 0}, {1, -1, 255, 255, 255, 255, 1, 0},
                              {1, 1, 255, 255, 255, 255, 1, 1},   {-1, -1, 255, 255, 255, 255, 0, 0},
                              {1, 1, 255, 255, 255, 255, 1, 1},   {-1, 1, 255, 255, 255, 255, 0, 1}};
    // Replaces the batch, so it must be empty by now; endClip has flushed it.
    batch_.assign(quad, quad + 6);
    batchTexture_ = layer.texture;
    // The layer's colours already carry their alpha. Half-transparent red is stored as 0.5, and
    // straight blending would halve it again to 0.25.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flush();
    straightBlend();
    batchTexture_ = 0;
}

Color4B GlesRenderer::readPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= outW_ || y >= outH_) return {0, 0, 0, 0};
    uint8_t p[4] = {};
    // GL counts rows from the bottom: with a height of 1600, y = 0 reads row 1599. Triangles still
    // in the batch are not seen.
    glReadPixels(x, outH_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace stage
