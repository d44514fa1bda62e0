// Open TrueType faces by font name and pixel size, shared by every label and kept for the run.
#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace stage {

// The face for `fontName` at `pixelSize` (1 point = 1 pixel): an asset "<name>" ending in ".ttf" or
// "fonts/<name>.ttf" when one exists, otherwise the game font ("fonts/DroidSansFallback.ttf", or the
// system's copy). Initialises SDL_ttf on first use; null (with a log line) when nothing opens.
TTF_Font* fontFor(const std::string& fontName, int pixelSize);

// The file a font name resolves to (empty when none exists).
std::string fontPathFor(const std::string& fontName);

} // namespace stage
