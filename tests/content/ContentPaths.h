// Where the content tests find the compiled assets and the content sources.
#pragma once
#include <string>

#include "common/Manifest.h"

namespace contenttest {

// The asset folder (KAV_ASSETS), and the source tree (KAV_SOURCE_DIR).
std::string assetDir();
std::string sourceDir();
// Reads a file below the asset folder; empty when it is missing.
std::string readAsset(const std::string& name);
// The parsed art manifest of the sources (the test fails when it does not parse).
const kavtools::Manifest& manifest();
// True when the manifest has a frame of that name.
bool manifestHasFrame(const std::string& name);

} // namespace contenttest
