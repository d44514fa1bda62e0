// EGL off-screen surfaces.
#include "stage/render/gles/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>

namespace stage {
namespace {

// Sets up a GLES 2 context that draws into a pbuffer instead of a window, and reads the result
// back as top-down RGBA. The constructor goes through display, configuration, context, surface and
// making current in that order, stopping at the first failure with a reason in error_ and valid_
// still unset. The read-backs return transparent black or an empty image unless valid_ is set.
// They read through whichever context is current on the calling thread, so call makeCurrent()
// first if another one has been bound since.
EGLDisplay openDisplay() {
    // Mesa's surfaceless platform needs no window system; elsewhere the default display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Having the entry point does not mean the platform works: a display that is refused or
        // fails to initialize falls through to the default one.
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

} // namespace

EglOffscreen::EglOffscreen(int width, int height) : width_(width), height_(height) {
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        error_ = "no EGL display";
        return;
    }
    // Each handle is stored as soon as it exists, so the destructor can release a setup that
    // stopped halfway.
    display_ = display;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, hence the count check; the sizes asked for are
    // minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error_ = "no EGL configuration for GLES 2 with a stencil";
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = "cannot make a GLES 2 context";
        return;
    }
    context_ = context;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        error_ = "cannot make a pbuffer";
        return;
    }
    surface_ = surface;
    valid_ = makeCurrent();
    if (!valid_) error_ = "cannot make the context current";
}

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    // Unbinding comes first because EGL puts off destroying a surface or context that is still
    // current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    eglReleaseThread();
}

bool EglOffscreen::makeCurrent() {
    return display_ && surface_ && context_ && eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

Color4B EglOffscreen::pixel(int x, int y) const {
    if (!valid_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    uint8_t p[4] = {};
    // Framebuffer 0 is the pbuffer itself; the binding stays changed after the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL counts rows from the bottom: with a height of 100, y = 0 reads GL row 99.
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

Image EglOffscreen::image() const {
    if (!valid_) return {};
    Image bottomUp = Image::filled(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.rgba.data());
    Image image = Image::filled(width_, height_);
    const size_t row = static_cast<size_t>(width_) * 4;
    // Turns the rows over: with a height of 3, rows 0, 1, 2 come from GL rows 2, 1, 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(bottomUp.rgba.data() + static_cast<size_t>(height_ - 1 - y) * row, row,
                    image.rgba.data() + static_cast<size_t>(y) * row);
    return image;
}

} // namespace stage
