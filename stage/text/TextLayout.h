// Breaking a UTF-8 text into lines with a font: at newlines, and to fit a width at spaces, between
// CJK characters, or anywhere inside a word that is too long for a line by itself.
#pragma once
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace stage {

struct TextLine {
    std::string text;
    int width = 0;   // pixels
};

// The lines of `text` in `font`; `wrapWidth` ≤ 0 breaks only at newlines. Invalid UTF-8 is kept as
// single bytes (never split inside a valid character).
std::vector<TextLine> layoutText(TTF_Font* font, const std::string& text, float wrapWidth);

// Pixel width of one line of text (0 for empty text).
int textWidth(TTF_Font* font, const std::string& text);

} // namespace stage
