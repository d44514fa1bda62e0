// The window's last frame.
#include "desktop/replay/LastFrame.h"

#include <SDL_image.h>

namespace kav::desktop {

LastFrame::~LastFrame() {
    if (frame_) SDL_FreeSurface(frame_);
}

void LastFrame::keep(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (frame_ && (frame_->w != w || frame_->h != h)) {
        SDL_FreeSurface(frame_);
        frame_ = nullptr;
    }
    if (!frame_) frame_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!frame_) return;
    // Reading is relative to the viewport and under the scale the frame may have left set: read
    // the whole output in pixels, then put them back.
    SDL_Rect viewport;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    const SDL_bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_RenderSetScale(renderer, 1, 1);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderReadPixels(renderer, &whole, SDL_PIXELFORMAT_RGB888, frame_->pixels, frame_->pitch);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_RenderSetViewport(renderer, &viewport);
    if (clipped) SDL_RenderSetClipRect(renderer, &clip);
}

bool LastFrame::save(const std::string& path, std::string* error) const {
    if (!frame_) {
        if (error) *error = "no frame was drawn";
        return false;
    }
    if (IMG_SavePNG(frame_, path.c_str()) != 0) {
        if (error) *error = IMG_GetError();
        return false;
    }
    return true;
}

} // namespace kav::desktop
