// Read-only access to the application's assets, rooted at one folder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stage {

class FileUtils {
public:
    static FileUtils& instance();
    // Sets the asset folder (absolute or relative to the working directory).
    void setAssetRoot(std::string root);
    const std::string& assetRoot() const { return root_; }
    // Full path of an asset; names that climb out of the root ("..", absolute) give "".
    std::string fullPath(const std::string& name) const;
    // Whole file, or nothing when missing or unreadable.
    std::optional<std::vector<uint8_t>> readAsset(const std::string& name) const;
    bool assetExists(const std::string& name) const;

private:
    std::string root_ = "assets";
};

} // namespace stage
