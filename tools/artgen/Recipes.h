// Drawing recipes: how each kind of picture named in the manifest is drawn.
#pragma once
#include <string>

#include "artgen/Canvas.h"
#include "common/Manifest.h"

namespace kavart {

// Draws `item` onto a canvas of its size (atlases: the whole row of glyphs). False and `error`
// for an unknown recipe.
bool drawRecipe(Canvas& c, const kavtools::ArtItem& item, Fonts& fonts, std::string* error);

// Number parameter of an item, or `fallback`.
float numParam(const kavtools::ArtItem& item, const std::string& key, float fallback);

} // namespace kavart
