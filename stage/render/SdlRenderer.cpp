// Drawing through SDL: upright rectangles as rectangle copies and fills, everything else through
// SDL_RenderGeometry. A clip whose stencil is one upright rectangle on whole pixels, known when it
// begins, narrows SDL's clip rectangle (the scissor) for its children: they are drawn straight
// onto the target, as a stencil buffer would let them be, and exactly those pixels are kept.
// Other clips use target textures:
//  - beginClip draws what follows into a fresh transparent layer A (layers nest on a stack);
//  - endClip, normal: A's pixels are copied (blend NONE, so overlapping stencil triangles just copy
//    again and the union is exact) through the stencil triangles into a transparent layer B, and B
//    is drawn over the previous target;
//  - endClip, inverted: the stencil triangles are cleared to transparent in A (blend NONE), and A is
//    drawn over the previous target.
// A layer drawn from transparent black holds premultiplied colours, so it is composited with a
// premultiplied blend where the renderer has one; otherwise (the software renderer) the layer and
// what lies beneath are read back and laid over each other here. Only the area that was drawn
// (and, normally, lies in the stencil) is copied.
#include "stage/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/Texture.h"
#include "stage/render/Triangulate.h"
#include "stage/sdl/SdlPictures.h"

namespace stage {
namespace {

SDL_BlendMode premultipliedOver() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_Rect sdlRect(int x, int y, int w, int h) { return SDL_Rect{x, y, w, h}; }

SDL_Rect toRect(float x0, float y0, float x1, float y1) {
    int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
    int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
    return SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
}

} // namespace

void SdlRenderer::Box::add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
}

void SdlRenderer::Box::add(const Box& o) {
    if (o.empty()) return;
    add(o.x0, o.y0);
    add(o.x1, o.y1);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!renderer_) return;
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software_) useReadyTextureMemory();
}

// SDL's software renderer turns pairs of triangles that form an axis-aligned rectangle into a
// rectangle copy, and gets the picture wrong when the texture is turned a quarter (its copy can
// flip but not turn). True when the texture's axes run across the screen's: the first triangle's
// map from texture to screen has a larger cross term than straight term.
// Premultiplied "over" in place: top = top + under × (1 − top alpha), on BGRA32 pixels (byte 3 is
// alpha: the high byte of a word on little-endian machines, the low byte on big-endian ones). Two
// channels at a time in 32-bit words, rounded division by 255, saturating byte adds; written
// without branches so that the compiler vectorises it (a full-screen layer is 384 000 pixels).
constexpr int kAlphaShift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 24 : 0;

#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
static void
layOver(uint32_t* __restrict top, const uint32_t* __restrict under, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = top[i], q = under[i];
        const uint32_t keep = 255u - ((p >> kAlphaShift) & 0xFFu);
        uint32_t rb = (q & 0x00FF00FFu) * keep + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t ag = ((q >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
        ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        const uint32_t s = rb | (ag << 8);
        const uint32_t low = (p & 0x7F7F7F7Fu) + (s & 0x7F7F7F7Fu);
        const uint32_t sum = low ^ ((p ^ s) & 0x80808080u);
        const uint32_t carry = ((p & s) | ((p | s) & ~sum)) & 0x80808080u;
        top[i] = sum | ((carry >> 7) * 0xFFu);
    }
}

// Straight-alpha "over" of BGRA32 pixels (byte 3 alpha) in place in `under`, rounded as SDL's
// stretching blitters round: the colour taken times its alpha, then what lies beneath times
// what the alpha leaves, each divided by 255 and cut.
static void blendOver(const uint8_t* top, uint8_t* under, size_t count) {
    for (size_t i = 0; i < count; ++i, top += 4, under += 4) {
        const unsigned a = top[3], keep = 255u - a;
        if (a == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const unsigned c = a < 255 ? top[k] * a / 255u : top[k];
            under[k] = static_cast<uint8_t>(c + keep * under[k] / 255u);
        }
        under[3] = static_cast<uint8_t>(a + keep * under[3] / 255u);
    }
}

static bool textureTurnedAQuarter(const float* xy, const Vertex* v, const int* idx) {
    const int i0 = idx[0], i1 = idx[1], i2 = idx[2];
    const double x1 = xy[2 * i1] - xy[2 * i0], y1 = xy[2 * i1 + 1] - xy[2 * i0 + 1];
    const double x2 = xy[2 * i2] - xy[2 * i0], y2 = xy[2 * i2 + 1] - xy[2 * i0 + 1];
    const double u1 = v[i1].uv.x - v[i0].uv.x, w1 = v[i1].uv.y - v[i0].uv.y;
    const double u2 = v[i2].uv.x - v[i0].uv.x, w2 = v[i2].uv.y - v[i0].uv.y;
    const double det = u1 * w2 - u2 * w1;
    if (det == 0) return false;
    // screen = M · texture, M = [x1 x2; y1 y2] · inverse([u1 u2; w1 w2])
    const double m00 = (x1 * w2 - x2 * w1) / det, m01 = (x2 * u1 - x1 * u2) / det;
    const double m10 = (y1 * w2 - y2 * w1) / det, m11 = (y2 * u1 - y1 * u2) / det;
    return std::fabs(m00 * m11) < std::fabs(m01 * m10);
}

SdlRenderer::~SdlRenderer() {
    releaseTargets();
    if (renderer_) Texture::forgetRenderer(renderer_);
}

void SdlRenderer::releaseTargets() {
    for (SDL_Texture* t : spareTargets_) SDL_DestroyTexture(t);
    spareTargets_.clear();
    for (ClipLevel& level : clips_) {
        if (level.target) SDL_DestroyTexture(level.target);
    }
    clips_.clear();
    if (uploadTexture_) SDL_DestroyTexture(uploadTexture_);
    uploadTexture_ = nullptr;
}

void SdlRenderer::beginFrame(Color4B clear) {
    if (!renderer_) return;
    startFrame();
    scissor_ = Scissor{};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::beginFrameIn(int x, int y, int w, int h, Color4B clear) {
    if (!renderer_) return;
    startFrame();
    // Every target (the output, and the clip layers, which are the output's size) is clipped to
    // these pixels: nothing outside them is drawn, cleared or laid over.
    scissor_.on = true;
    scissor_.rect = PixelRect{x, y, std::max(w, 0), std::max(h, 0)};
    applyScissor(scissor_);
    if (scissor_.hidesAll()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    const SDL_Rect only = sdlRect(x, y, scissor_.rect.w, scissor_.rect.h);
    SDL_RenderFillRect(renderer_, &only);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::useTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer_, target);
    // A new target comes without a clip (and the output back with its own): give it the one in force.
    applyScissor(scissor_);
}

void SdlRenderer::applyScissor(const Scissor& scissor) {
    // An empty scissor is never handed to SDL (it may take one as no clip at all): nothing is
    // drawn while it is in force.
    if (scissor.on && !scissor.hidesAll()) {
        const SDL_Rect r = sdlRect(scissor.rect.x, scissor.rect.y, scissor.rect.w, scissor.rect.h);
        SDL_RenderSetClipRect(renderer_, &r);
    } else
        SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::startFrame() {
    endFrame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != outW_ || h != outH_) {
        // Clip layers are the size of the output.
        releaseTargets();
        outW_ = w;
        outH_ = h;
    }
    Size design = Director::instance().designSize();
    designH_ = design.height;
    sx_ = design.width > 0 ? static_cast<float>(outW_) / design.width : 1;
    sy_ = design.height > 0 ? static_cast<float>(outH_) / design.height : 1;
    drawCalls_ = triangles_ = 0;
    // About a millisecond of copying a frame: a large sheet takes a few frames, none of them long.
    prepareBudget_ = 3u << 19;
}

void SdlRenderer::endFrame() {
    if (!renderer_) return;
    // A clip left open (a drawing that threw mid-tree) is dropped so that the next frame starts clean.
    while (!clips_.empty()) {
        ClipLevel level = clips_.back();
        clips_.pop_back();
        if (level.straight) scissor_ = level.outer, --straightClips_;
        useTarget(level.previous);
        if (level.target) giveBackTarget(level.target);
    }
    useTarget(nullptr);
}

// ---- Triangles --------------------------------------------------------------------------------

bool SdlRenderer::prepareTexture(const Texture* texture) {
    if (!renderer_ || !texture) return true;
    if (prepareBudget_ == 0) return false;
    size_t spent = 0;
    const bool done = uploadSdlPart(*texture, renderer_, prepareBudget_, spent);
    prepareBudget_ -= std::min(spent, prepareBudget_);
    return done;
}

void SdlRenderer::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount) {
    if (!renderer_ || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    if (scissor_.hidesAll()) return;
    indexCount -= indexCount % 3;
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] < 0 || indices[i] >= vertexCount) return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = sdlTextureFor(*texture, renderer_);
        if (!sdlTexture) return;
    }
    xy_.resize(static_cast<size_t>(vertexCount) * 2);
    Box* drawn = clips_.empty() ? nullptr : &clips_.back().drawn;
    for (int i = 0; i < vertexCount; ++i) {
        float x = vertices[i].position.x * sx_;
        float y = (designH_ - vertices[i].position.y) * sy_;
        xy_[2 * i] = x;
        xy_[2 * i + 1] = y;
        if (drawn) drawn->add(x, y);
    }
    // Upright rectangles (sprites, labels, layers, nine-slice cells, glyphs) are copied or filled as
    // rectangles, which SDL does several times faster than rasterising triangles; everything else
    // is collected and drawn as triangles, in the order given.
    pending_.clear();
    for (int i = 0; i < indexCount;) {
        if (i + 6 <= indexCount && drawUprightQuad(texture, sdlTexture, vertices, indices + i)) {
            i += 6;
            continue;
        }
        pending_.insert(pending_.end(), indices + i, indices + i + 3);
        i += 3;
    }
    drawPendingTriangles(sdlTexture, vertices, vertexCount);
}

bool SdlRenderer::drawUprightQuad(const Texture* texture, SDL_Texture* sdlTexture, const Vertex* v, const int* idx) {
    // Two triangles (a, b, c) (a, c, d) of one quad a b c d.
    if (idx[3] != idx[0] || idx[4] != idx[2]) return false;
    const int q[4] = {idx[0], idx[1], idx[2], idx[5]};
    constexpr float kEps = 1e-3f;
    auto same = [](float a, float b) { return std::fabs(a - b) <= kEps; };
    auto px = [&](int k) { return xy_[2 * q[k]]; };
    auto py = [&](int k) { return xy_[2 * q[k] + 1]; };
    for (int k = 1; k < 4; ++k) {
        if (!(v[q[k]].color == v[q[0]].color)) return false;
    }
    // Every edge runs along x or y on screen, and the texture's u (v) stays put along vertical
    // (horizontal) edges: the picture is upright or mirrored, never turned a quarter.
    for (int k = 0; k < 4; ++k) {
        int n = (k + 1) % 4;
        bool horizontal = same(py(k), py(n)), vertical = same(px(k), px(n));
        if (!horizontal && !vertical) return false;
        if (texture && horizontal && !vertical && !same(v[q[k]].uv.y, v[q[n]].uv.y)) return false;
        if (texture && vertical && !horizontal && !same(v[q[k]].uv.x, v[q[n]].uv.x)) return false;
    }
    int left = 0, top = 0;
    for (int k = 1; k < 4; ++k) {
        if (px(k) < px(left)) left = k;
        if (py(k) < py(top)) top = k;
    }
    int right = left, bottom = top;
    for (int k = 0; k < 4; ++k) {
        if (px(k) > px(right)) right = k;
        if (py(k) > py(bottom)) bottom = k;
    }
    const SDL_FRect dst{px(left), py(top), px(right) - px(left), py(bottom) - py(top)};
    if (dst.w <= kEps || dst.h <= kEps) return true; // nothing to draw
    const Color4B c = v[q[0]].color;
    if (!texture) {
        if (c.a == 0) return true;
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        ++drawCalls_;
        triangles_ += 2;
        return true;
    }
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const float uLeft = v[q[left]].uv.x * tw, uRight = v[q[right]].uv.x * tw;
    const float vTop = v[q[top]].uv.y * th, vBottom = v[q[bottom]].uv.y * th;
    const float sx = std::min(uLeft, uRight), sy = std::min(vTop, vBottom);
    const float sw = std::fabs(uRight - uLeft), sh = std::fabs(vBottom - vTop);
    // Whole texels only; anything else keeps the exact texture mapping of the triangles.
    auto whole = [](float f) { return std::fabs(f - std::round(f)) <= 1e-2f; };
    if (!whole(sx) || !whole(sy) || !whole(sw) || !whole(sh) || sw < 1 || sh < 1) return false;
    const SDL_Rect src{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                       static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh))};
    // Drawn one texel per pixel: snap to whole pixels so that a fractional position does not make
    // SDL stretch the picture by a pixel (which doubles one column or row).
    SDL_FRect at = dst;
    if (std::fabs(dst.w - static_cast<float>(src.w)) <= 1e-2f &&
        std::fabs(dst.h - static_cast<float>(src.h)) <= 1e-2f) {
        at = SDL_FRect{std::round(dst.x), std::round(dst.y), static_cast<float>(src.w), static_cast<float>(src.h)};
    }
    int flip = SDL_FLIP_NONE;
    if (uLeft > uRight) flip |= SDL_FLIP_HORIZONTAL;
    if (vTop > vBottom) flip |= SDL_FLIP_VERTICAL;
    drawPendingTriangles(sdlTexture, v, 0); // keep the order of what came before
    // Opaque texels drawn untinted and unfaded blend to themselves: copied, they cost a fraction.
    const bool copyOnly = shortcuts_ && flip == SDL_FLIP_NONE && c == Color4B{255, 255, 255, 255} &&
                          texture->opaqueIn(src.x, src.y, src.w, src.h);
    if (copyOnly) SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(sdlTexture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(sdlTexture, c.a);
    if (flip == SDL_FLIP_NONE && stretchesThroughPiece(src, at))
        copyScaledWhole(sdlTexture, src, at);
    else if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(renderer_, sdlTexture, &src, &at);
    else
        SDL_RenderCopyExF(renderer_, sdlTexture, &src, &at, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    if (copyOnly) SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
    triangles_ += 2;
    return true;
}

bool SdlRenderer::stretchesThroughPiece(const SDL_Rect& src, const SDL_FRect& at) const {
    // Only SDL's software renderer moves a stretched copy's texels when it clips it; a window's
    // renderer draws the copy as it is.
    if (!software_ || straightClips_ == 0 || !scissor_.on) return false;
    if (std::fabs(at.w - static_cast<float>(src.w)) <= 1e-2f && std::fabs(at.h - static_cast<float>(src.h)) <= 1e-2f)
        return false;
    const PixelRect& r = scissor_.rect;
    return at.x < static_cast<float>(r.x) || at.y < static_cast<float>(r.y) ||
           at.x + at.w > static_cast<float>(r.x + r.w) || at.y + at.h > static_cast<float>(r.y + r.h);
}

void SdlRenderer::copyScaledWhole(SDL_Texture* sdlTexture, const SDL_Rect& src, const SDL_FRect& at) {
    // SDL clips a stretched copy by starting it at a whole texel inside the clip, which moves
    // every texel boundary after it: the copy is stretched whole, unclipped and unblended, onto
    // a spare layer, and its pixels are laid over the target one for one, which clips them
    // where they are.
    const SDL_Rect bounds =
        toRect(std::max(at.x, 0.0f), std::max(at.y, 0.0f), std::min(at.x + at.w, static_cast<float>(outW_)),
               std::min(at.y + at.h, static_cast<float>(outH_)));
    const PixelRect drawn = drawable();
    const SDL_Rect within = sdlRect(drawn.x, drawn.y, drawn.w, drawn.h);
    SDL_Rect r{0, 0, 0, 0};
    if (!SDL_IntersectRect(&bounds, &within, &r)) return; // nothing of it shows
    SDL_Texture* piece = takeTarget();
    if (!piece) {
        SDL_RenderCopyF(renderer_, sdlTexture, &src, &at);
        return;
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, piece);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &bounds);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(sdlTexture, &mode);
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(renderer_, sdlTexture, &src, &at);
    SDL_SetTextureBlendMode(sdlTexture, mode);
    useTarget(target);
    if (mode != SDL_BLENDMODE_BLEND || !layOverAsSdlWould(piece, r, target)) {
        SDL_SetTextureBlendMode(piece, mode);
        SDL_RenderCopy(renderer_, piece, &bounds, &bounds);
        SDL_SetTextureBlendMode(piece, SDL_BLENDMODE_BLEND);
    }
    giveBackTarget(piece);
    ++drawCalls_;
}

bool SdlRenderer::layOverAsSdlWould(SDL_Texture* piece, const SDL_Rect& r, SDL_Texture* target) {
    // SDL's one-for-one blend rounds otherwise than its stretching one (by up to 2 in a channel):
    // the piece is laid over the target here with the stretching blend's own arithmetic.
    if (!ensureUploadTexture()) return false;
    const int pitch = r.w * 4;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(r.h);
    pixels_.resize(bytes);
    under_.resize(bytes);
    SDL_SetRenderTarget(renderer_, piece);
    const bool readPiece = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_BGRA32, pixels_.data(), pitch) == 0;
    useTarget(target);
    if (!readPiece || SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_BGRA32, under_.data(), pitch) != 0)
        return false;
    blendOver(pixels_.data(), under_.data(), bytes / 4);
    SDL_UpdateTexture(uploadTexture_, &r, under_.data(), pitch);
    SDL_RenderCopy(renderer_, uploadTexture_, &r, &r);
    return true;
}

bool SdlRenderer::ensureUploadTexture() {
    if (uploadTexture_) return true;
    uploadTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, outW_, outH_);
    if (!uploadTexture_) return false;
    SDL_SetTextureBlendMode(uploadTexture_, SDL_BLENDMODE_NONE);
    return true;
}

void SdlRenderer::drawPendingTriangles(SDL_Texture* sdlTexture, const Vertex* vertices, int vertexCount) {
    if (pending_.empty()) return;
    if (vertexCount <= 0) {
        // Called before a rectangle copy: draw what is pending with every vertex of this call.
        vertexCount = static_cast<int>(xy_.size() / 2);
    }
    const int* indices = pending_.data();
    int indexCount = static_cast<int>(pending_.size());
    if (software_ && sdlTexture && indexCount >= 6 && textureTurnedAQuarter(xy_.data(), vertices, indices)) {
        // Keep SDL from pairing the triangles: a degenerate triangle after each one draws nothing.
        separated_.clear();
        for (int i = 0; i < indexCount; i += 3) {
            separated_.insert(separated_.end(), {indices[i], indices[i + 1], indices[i + 2]});
            separated_.insert(separated_.end(), {indices[i], indices[i], indices[i]});
        }
        indices = separated_.data();
        indexCount = static_cast<int>(separated_.size());
    }
    static_assert(sizeof(Color4B) == sizeof(SDL_Color), "vertex colours are handed to SDL as they are");
    SDL_RenderGeometryRaw(renderer_, sdlTexture, xy_.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(&vertices[0].color), sizeof(Vertex),
                          reinterpret_cast<const float*>(&vertices[0].uv), sizeof(Vertex), vertexCount, indices,
                          indexCount, sizeof(int));
    ++drawCalls_;
    triangles_ += static_cast<long>(pending_.size() / 3);
    pending_.clear();
}

// ---- Clipping -------------------------------------------------------------------------------

SDL_Texture* SdlRenderer::takeTarget() {
    if (!spareTargets_.empty()) {
        SDL_Texture* t = spareTargets_.back();
        spareTargets_.pop_back();
        return t;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
    if (!t) {
        if (!warnedNoTargets_)
            logError(std::string("SdlRenderer: no target textures, clipping is off: ") + SDL_GetError());
        warnedNoTargets_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void SdlRenderer::giveBackTarget(SDL_Texture* texture) {
    if (texture) spareTargets_.push_back(texture);
}

void SdlRenderer::beginClip() {
    if (!renderer_) return;
    ClipLevel level;
    level.previous = SDL_GetRenderTarget(renderer_);
    // Under a scissor that hides everything nothing is drawn: no layer is needed.
    level.target = scissor_.hidesAll() ? nullptr : takeTarget();
    if (level.target) {
        // Only the scissor's pixels of the layer are drawn, read and laid over.
        useTarget(level.target);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        const SDL_Rect within = sdlRect(scissor_.rect.x, scissor_.rect.y, scissor_.rect.w, scissor_.rect.h);
        if (scissor_.on)
            SDL_RenderFillRect(renderer_, &within);
        else
            SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    clips_.push_back(level);
}

bool SdlRenderer::uprightPixelRect(const std::vector<Polygon>& stencil, PixelRect& rect) const {
    if (stencil.size() != 1 || stencil[0].size() != 4) return false;
    constexpr float kEps = 1e-3f;
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = stencil[0][static_cast<size_t>(k)].x * sx_;
        y[k] = (designH_ - stencil[0][static_cast<size_t>(k)].y) * sy_;
        // Whole pixels only: a rectangle edge inside a pixel covers it or not by the triangle
        // rule, which the layer path keeps.
        if (std::fabs(x[k] - std::round(x[k])) > kEps || std::fabs(y[k] - std::round(y[k])) > kEps) return false;
        x[k] = std::round(x[k]);
        y[k] = std::round(y[k]);
    }
    // Every edge runs along x or y, and the corners enclose their whole bounding box: a rectangle
    // (or nothing, when it has no area).
    double area = 0;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        if (x[k] != x[n] && y[k] != y[n]) return false;
        area += static_cast<double>(x[k]) * y[n] - static_cast<double>(x[n]) * y[k];
    }
    const float x0 = std::min({x[0], x[1], x[2], x[3]}), x1 = std::max({x[0], x[1], x[2], x[3]});
    const float y0 = std::min({y[0], y[1], y[2], y[3]}), y1 = std::max({y[0], y[1], y[2], y[3]});
    if (std::fabs(std::fabs(area) / 2 - static_cast<double>(x1 - x0) * (y1 - y0)) > 0.5) return false;
    // Far outside the output the scissor is empty anyway; kept within int range.
    auto clampPixel = [](float f) { return static_cast<int>(std::clamp(f, -1e8f, 1e8f)); };
    rect.x = clampPixel(x0);
    rect.y = clampPixel(y0);
    rect.w = clampPixel(x1) - rect.x;
    rect.h = clampPixel(y1) - rect.y;
    return true;
}

void SdlRenderer::beginClipTo(const std::vector<Polygon>& stencil, bool inverted) {
    if (!renderer_) return;
    PixelRect rect;
    if (!shortcuts_ || inverted || !uprightPixelRect(stencil, rect)) {
        beginClip();
        return;
    }
    ClipLevel level;
    level.previous = SDL_GetRenderTarget(renderer_);
    level.straight = true;
    level.outer = scissor_;
    // The scissor narrows to the rectangle within the one in force (the target's pixels when none).
    const PixelRect within = drawable();
    const SDL_Rect a = sdlRect(within.x, within.y, within.w, within.h), b = sdlRect(rect.x, rect.y, rect.w, rect.h);
    SDL_Rect narrowed{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &narrowed)) narrowed = SDL_Rect{0, 0, 0, 0};
    scissor_.on = true;
    scissor_.rect = PixelRect{narrowed.x, narrowed.y, narrowed.w, narrowed.h};
    applyScissor(scissor_);
    clips_.push_back(level);
    ++straightClips_;
}

// Clips the triangle abc to the rectangle [0, w] × [0, h]; the result is convex (empty, or 3 to 7 corners).
static std::vector<Vec2> clipToOutput(Vec2 a, Vec2 b, Vec2 c, float w, float h) {
    std::vector<Vec2> poly{a, b, c}, next;
    auto clipEdge = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
            bool pin = inside(p), qin = inside(q);
            if (pin) next.push_back(p);
            if (pin != qin) next.push_back(cross(p, q));
        }
        poly.swap(next);
    };
    auto atX = [](Vec2 p, Vec2 q, float x) {
        float t = (x - p.x) / (q.x - p.x);
        return Vec2{x, p.y + t * (q.y - p.y)};
    };
    auto atY = [](Vec2 p, Vec2 q, float y) {
        float t = (y - p.y) / (q.y - p.y);
        return Vec2{p.x + t * (q.x - p.x), y};
    };
    clipEdge([](Vec2 p) { return p.x >= 0; }, [&](Vec2 p, Vec2 q) { return atX(p, q, 0); });
    clipEdge([&](Vec2 p) { return p.x <= w; }, [&](Vec2 p, Vec2 q) { return atX(p, q, w); });
    clipEdge([](Vec2 p) { return p.y >= 0; }, [&](Vec2 p, Vec2 q) { return atY(p, q, 0); });
    clipEdge([&](Vec2 p) { return p.y <= h; }, [&](Vec2 p, Vec2 q) { return atY(p, q, h); });
    return poly;
}

void SdlRenderer::stencilTriangles(const std::vector<Polygon>& stencil, Box& bounds) {
    // The stencil is cut to the output first: the layer is read through it, and SDL refuses texture
    // coordinates outside the texture.
    stencilXY_.clear();
    stencilUV_.clear();
    const float w = static_cast<float>(outW_), h = static_cast<float>(outH_);
    auto emit = [&](Vec2 p) {
        stencilXY_.push_back(p.x);
        stencilXY_.push_back(p.y);
        // Texture coordinates are the pixel positions themselves (the layer is output-sized).
        stencilUV_.push_back(std::clamp(p.x / w, 0.0f, 1.0f));
        stencilUV_.push_back(std::clamp(p.y / h, 0.0f, 1.0f));
        bounds.add(p.x, p.y);
    };
    std::vector<Vec2> pixels;
    for (const Polygon& polygon : stencil) {
        pixels.clear();
        for (const Vec2& p : polygon) pixels.push_back({p.x * sx_, (designH_ - p.y) * sy_});
        const std::vector<int> tri = triangulatePolygon(pixels);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            Vec2 a = pixels[static_cast<size_t>(tri[i])], b = pixels[static_cast<size_t>(tri[i + 1])],
                 c = pixels[static_cast<size_t>(tri[i + 2])];
            bool inside = true;
            for (Vec2 p : {a, b, c}) inside = inside && p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h;
            if (inside) {
                emit(a), emit(b), emit(c);
                continue;
            }
            std::vector<Vec2> piece = clipToOutput(a, b, c, w, h);
            for (size_t k = 1; k + 1 < piece.size(); ++k) emit(piece[0]), emit(piece[k]), emit(piece[k + 1]);
        }
    }
}

void SdlRenderer::endClip(const std::vector<Polygon>& stencil, bool inverted) {
    if (!renderer_ || clips_.empty()) return;
    ClipLevel level = clips_.back();
    clips_.pop_back();
    if (level.straight) {
        // What was drawn lies within the scissor: that much of it is what the level below holds.
        Box kept = level.drawn;
        if (!scissor_.hidesAll() && !kept.empty()) {
            kept.x0 = std::max(kept.x0, static_cast<float>(scissor_.rect.x));
            kept.y0 = std::max(kept.y0, static_cast<float>(scissor_.rect.y));
            kept.x1 = std::min(kept.x1, static_cast<float>(scissor_.rect.x + scissor_.rect.w));
            kept.y1 = std::min(kept.y1, static_cast<float>(scissor_.rect.y + scissor_.rect.h));
            if (!clips_.empty()) clips_.back().drawn.add(kept);
        }
        scissor_ = level.outer;
        applyScissor(scissor_);
        --straightClips_;
        return;
    }
    if (!level.target) { // nothing could be clipped; the children were drawn directly
        if (!clips_.empty()) clips_.back().drawn.add(level.drawn);
        return;
    }
    Box area = level.drawn;
    // Only the scissor's pixels of the layer were cleared and drawn.
    const PixelRect within = drawable();
    area.x0 = std::max(area.x0, static_cast<float>(within.x));
    area.y0 = std::max(area.y0, static_cast<float>(within.y));
    area.x1 = std::min(area.x1, static_cast<float>(within.x + within.w));
    area.y1 = std::min(area.y1, static_cast<float>(within.y + within.h));

    Box stencilBounds;
    stencilTriangles(stencil, stencilBounds);
    const int vertexCount = static_cast<int>(stencilXY_.size() / 2);
    std::vector<SDL_Color> white(static_cast<size_t>(vertexCount), SDL_Color{255, 255, 255, 255});
    std::vector<SDL_Color> clear(static_cast<size_t>(vertexCount), SDL_Color{0, 0, 0, 0});

    SDL_Texture* layer = level.target;
    SDL_Texture* copy = nullptr;
    if (!inverted) {
        area.x0 = std::max(area.x0, stencilBounds.x0);
        area.y0 = std::max(area.y0, stencilBounds.y0);
        area.x1 = std::min(area.x1, stencilBounds.x1);
        area.y1 = std::min(area.y1, stencilBounds.y1);
        if (!area.empty() && vertexCount > 0) copy = takeTarget();
        if (copy) {
            useTarget(copy);
            SDL_Rect r = toRect(area.x0, area.y0, area.x1, area.y1);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderFillRect(renderer_, &r);
            SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
            SDL_RenderGeometryRaw(renderer_, layer, stencilXY_.data(), 2 * sizeof(float), white.data(),
                                  sizeof(SDL_Color), stencilUV_.data(), 2 * sizeof(float), vertexCount, nullptr, 0, 0);
            SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        giveBackTarget(layer);
        layer = copy;
    } else if (!area.empty() && vertexCount > 0) {
        // Still drawing into A: punch the stencil out of it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderGeometryRaw(renderer_, nullptr, stencilXY_.data(), 2 * sizeof(float), clear.data(), sizeof(SDL_Color),
                              nullptr, 0, vertexCount, nullptr, 0, 0);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }

    if (layer && !area.empty()) composite(layer, area, level.previous);
    useTarget(level.previous);
    if (layer) giveBackTarget(layer);
    if (!clips_.empty() && !area.empty()) clips_.back().drawn.add(area);
}

void SdlRenderer::composite(SDL_Texture* layer, const Box& area, SDL_Texture* previous) {
    SDL_Rect r = toRect(area.x0, area.y0, area.x1, area.y1);
    r.w = std::min(r.w, outW_ - r.x);
    r.h = std::min(r.h, outH_ - r.y);
    if (r.w <= 0 || r.h <= 0) return;

    if (premultipliedBlend_ != 0) {
        bool ok = SDL_SetTextureBlendMode(layer, premultipliedOver()) == 0;
        if (premultipliedBlend_ < 0) premultipliedBlend_ = ok ? 1 : 0;
        if (ok) {
            useTarget(previous);
            SDL_RenderCopy(renderer_, layer, &r, &r);
            SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
            ++drawCalls_;
            return;
        }
    }

    // No premultiplied blend (the software renderer): read the layer and what lies under it back,
    // lay one over the other here, and put the result in place unblended.
    if (!ensureUploadTexture()) return;
    const int pitch = r.w * 4;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(r.h);
    pixels_.resize(bytes);
    under_.resize(bytes);
    useTarget(layer);
    const bool readLayer = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_BGRA32, pixels_.data(), pitch) == 0;
    useTarget(previous);
    if (!readLayer || SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_BGRA32, under_.data(), pitch) != 0) return;
    layOver(reinterpret_cast<uint32_t*>(pixels_.data()), reinterpret_cast<const uint32_t*>(under_.data()), bytes / 4);
    SDL_UpdateTexture(uploadTexture_, &r, pixels_.data(), pitch);
    SDL_RenderCopy(renderer_, uploadTexture_, &r, &r);
    ++drawCalls_;
}

} // namespace stage
