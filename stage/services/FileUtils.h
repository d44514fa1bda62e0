// Read-only access to the application's assets, rooted at one folder.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stage {

// Where assets come from when they are not files in a folder (the phone's packaged assets).
class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The whole asset, or nothing when missing or unreadable; `name` is already checked to stay inside.
    virtual std::optional<std::vector<uint8_t>> read(const std::string& name) const = 0;
    virtual bool exists(const std::string& name) const = 0;
};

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
    // Reads assets from `source` instead of the folder (null: the folder again). Names are checked
    // the same way either way.
    void setAssetSource(std::shared_ptr<AssetSource> source) { source_ = std::move(source); }
    // True while assets come from a source rather than files in the folder (which any thread
    // may read by their full path).
    bool hasAssetSource() const { return source_ != nullptr; }

private:
    std::string root_ = "assets";
    std::shared_ptr<AssetSource> source_;
};

} // namespace stage
