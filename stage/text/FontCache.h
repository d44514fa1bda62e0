// Open TrueType faces by font name and pixel size, shared by every label and kept for the run.
#pragma once
#include <string>

#include "stage/text/FontFace.h"

namespace stage {

// The file a font name resolves to: an asset "<name>" ending in ".ttf" or "fonts/<name>.ttf" when
// one exists, otherwise the game font ("fonts/DroidSansFallback.ttf", or the system's copy); empty
// when none exists.
std::string fontPathFor(const std::string& fontName);

// A face and the face that draws the characters it lacks. The game font covers CJK but not
// Latin letters, so text is drawn in runs: each character by the first face that has it.
struct FontFaces {
    const FontFace* primary = nullptr;
    const FontFace* fallback = nullptr; // may be null
};

// The faces for `fontName` at `pixelSize`: its own face, and the Latin face ("fonts/DejaVuSans.ttf",
// or the system's copy) unless that is the same file. Looked up once per asset folder, name and
// size (the faces are kept for the run). Primary null (with a log line) when no font opens.
FontFaces facesFor(const std::string& fontName, int pixelSize);

} // namespace stage
