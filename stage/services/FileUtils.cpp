// Asset access rooted at one folder. Names come from content and, through frame and picture names,
// partly from server answers, so a name may never reach outside the root.
#include "stage/services/FileUtils.h"

#include "stage/services/ReadFile.h"

#include <sys/stat.h>

namespace stage {

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setAssetRoot(std::string root) { root_ = std::move(root); }

namespace {

// True when the relative name stays inside the root: no "..", no leading '/', no NUL byte.
bool isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string FileUtils::fullPath(const std::string& name) const {
    if (!isContainedName(name)) return "";
    if (root_.empty()) return name;
    if (root_.back() == '/') return root_ + name;
    return root_ + "/" + name;
}

std::optional<std::vector<uint8_t>> FileUtils::readAsset(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    if (source_) return source_->read(name);
    return readWholeFileBytes(path);
}

bool FileUtils::assetExists(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) return false;
    if (source_) return source_->exists(name);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace stage
