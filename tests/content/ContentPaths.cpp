// Paths and the manifest, shared by the content tests.
#include "ContentPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "common/AtomicFile.h"

namespace contenttest {

// Resolves the asset and source folders from the environment at each call, and parses the manifest
// and the set of its frame names once per process, on first use. The fallbacks are relative, so
// they depend on the working directory.
std::string assetDir() {
    const char* d = std::getenv("KAV_ASSETS");
    return d ? d : "assets";
}

std::string sourceDir() {
    const char* d = std::getenv("KAV_SOURCE_DIR");
    return d ? d : ".";
}

std::string readAsset(const std::string& name) {
    std::string bytes;
    kavtools::readWholeFile(assetDir() + "/" + name, &bytes);
    return bytes;
}

const kavtools::Manifest& manifest() {
    static kavtools::Manifest m = [] {
        kavtools::Manifest parsed;
        std::string text, error;
        EXPECT_TRUE(kavtools::readWholeFile(sourceDir() + "/content/art/manifest.txt", &text));
        // A failure here is charged to whichever test asks for the manifest first; later callers
        // get the same stored object and no second failure.
        EXPECT_TRUE(kavtools::parseManifest(text, &parsed, &error)) << error;
        return parsed;
    }();
    return m;
}

bool manifestHasFrame(const std::string& name) {
    static std::set<std::string> frames = [] {
        std::set<std::string> s;
        for (const auto& item : manifest().items)
            if (item.kind == kavtools::ArtKind::Frame) s.insert(item.name);
        return s;
    }();
    return frames.count(name) != 0;
}

} // namespace contenttest
