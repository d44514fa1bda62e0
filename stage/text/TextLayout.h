// Breaking a UTF-8 text into lines with a font: at newlines, and to fit a width at spaces, between
// CJK characters, or anywhere inside a word that is too long for a line by itself.
#pragma once
#include <string>
#include <vector>

#include "stage/render/Image.h"
#include "stage/text/FontCache.h"

namespace stage {

struct TextLine {
    std::string text;
    int width = 0; // pixels
};

// The lines of `text` in `faces`; `wrapWidth` ≤ 0 breaks only at newlines. Invalid UTF-8 is kept as
// single bytes (never split inside a valid character).
std::vector<TextLine> layoutText(const FontFaces& faces, const std::string& text, float wrapWidth);

// Pixel width of one line of text (0 for empty text).
int textWidth(const FontFaces& faces, const std::string& text);

// Pixel height of a line: the tallest ascent over the deepest descent of the faces.
int lineHeight(const FontFaces& faces);

// One line drawn in white on transparent, lineHeight() pixels high with every run on one
// baseline; empty for empty text or when nothing renders.
Image renderLine(const FontFaces& faces, const std::string& text);

} // namespace stage
