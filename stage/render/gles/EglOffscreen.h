// An off-screen OpenGL ES 2 surface through EGL (a pbuffer with a stencil buffer on Mesa's
// surfaceless platform, or the default display): the GLES renderer draws on it without a window,
// for tests and screenshots. The context is current on the creating thread.
#pragma once
#include <string>

#include "stage/base/Types.h"
#include "stage/render/Image.h"

namespace stage {

class EglOffscreen {
public:
    // A width × height RGBA surface with 8 stencil bits, made current; valid() tells whether it worked.
    EglOffscreen(int width, int height);
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    bool valid() const { return valid_; }
    // Why it is not valid.
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Makes the context current on the calling thread again.
    bool makeCurrent();
    // The pixel at (x, y) from the top left of what was drawn.
    Color4B pixel(int x, int y) const;
    // Everything drawn, rows from the top.
    Image image() const;

private:
    int width_, height_;
    bool valid_ = false;
    std::string error_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
};

} // namespace stage
