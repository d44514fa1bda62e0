// Sprite frames and the cache of sheet frames.
#include "stage/sprite/SpriteFrame.h"

#include <string_view>
#include <vector>

#include "stage/base/Log.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SheetList.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace stage {

// Holds the frames, each a rectangle of a texture, and the cache that finds them by name. Sheets
// come in through load(), either at once or from a waiting list that is worked off when a name is
// not found. The cache keeps three tables in step: frames by name, the picture each loaded list
// was cut from, and the sheets still waiting. Lookups are const yet may load sheets, which is why
// the tables are mutable.
SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect, std::string name) {
    return createObject<SpriteFrame>(texture, rect, std::move(name));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return create(texture, Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
                  texture->name());
}

SpriteFrame* SpriteFrame::createTrimmed(Texture* texture, Rect rect, Vec2 offset, Size frameSize, std::string name) {
    auto* frame = new SpriteFrame();
    if (!frame->initTrimmed(texture, rect, offset, frameSize, std::move(name))) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::init(Texture* texture, Rect rect, std::string name) {
    // An uncut frame is a trimmed one with no offset and its own rectangle as the whole size, so
    // isTrimmed() is false for it.
    return initTrimmed(texture, rect, Vec2(0, 0), rect.size, std::move(name));
}

bool SpriteFrame::initTrimmed(Texture* texture, Rect rect, Vec2 offset, Size frameSize, std::string name) {
    if (!texture) return false;
    texture_ = RefPtr<Texture>(texture);
    rect_ = rect;
    offset_ = offset;
    size_ = frameSize;
    name_ = std::move(name);
    return true;
}

bool SpriteFrame::isOpaque() const {
    // Whole texels only: a rectangle of fractions is not known to be opaque.
    const int x = static_cast<int>(rect_.minX()), y = static_cast<int>(rect_.minY());
    const int w = static_cast<int>(rect_.size.width), h = static_cast<int>(rect_.size.height);
    // The casts drop fractions, so any difference shows a partial texel: a width of 31.5 becomes
    // 31 and the answer is false.
    if (!texture_ || x != rect_.minX() || y != rect_.minY() || w != rect_.size.width || h != rect_.size.height)
        return false;
    return texture_->opaqueIn(x, y, w, h);
}

// ---- Cache ----------------------------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::instance() {
    // Created on first use and never deleted, so no frame or texture is released from here while
    // the program exits.
    static auto* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& listFile, const std::string& textureFile) {
    return load(listFile, textureFile);
}

void SpriteFrameCache::addSpriteFramesLater(const std::string& listFile, const std::string& textureFile) {
    pending_.emplace_back(listFile, textureFile);
}

void SpriteFrameCache::loadPendingSheets() const {
    std::vector<std::pair<std::string, std::string>> pending;
    // Emptying the waiting list first means each sheet is tried once: one that fails is logged by
    // load() and not queued again.
    pending.swap(pending_);
    for (const auto& [list, texture] : pending) load(list, texture);
}

bool SpriteFrameCache::load(const std::string& listFile, const std::string& textureFile) const {
    auto known = loadedLists_.find(listFile);
    // Only the same list with the same picture counts as loaded. With another picture the list is
    // read again, and its frames replace those of the same name.
    if (known != loadedLists_.end() && known->second == textureFile) return true;

    auto bytes = FileUtils::instance().readAsset(listFile);
    if (!bytes) {
        logError("SpriteFrameCache: cannot read frame list \"" + listFile + "\"");
        return false;
    }
    // The text is a view of the bytes just read; the parsed entries hold their own copies of the
    // names.
    auto list = parseSheetList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!list) {
        logError("SpriteFrameCache: \"" + listFile + "\" is not a frame list");
        return false;
    }
    if (list->skippedLines > 0) {
        logError("SpriteFrameCache: \"" + listFile + "\": " + std::to_string(list->skippedLines) +
                 " damaged line(s) skipped");
    }
    // The sheet's size is read now, its pixels are decoded when first drawn or preloaded.
    Texture* texture = TextureCache::instance().deferredTextureForFile(textureFile);
    if (!texture) {
        logError("SpriteFrameCache: no picture \"" + textureFile + "\" for \"" + listFile + "\"");
        return false;
    }
    for (const SheetEntry& e : list->frames) {
        // Widen before adding: a damaged list may hold values near the int limits.
        if (static_cast<long long>(e.x) + e.width > texture->width() ||
            static_cast<long long>(e.y) + e.height > texture->height()) {
            logError("SpriteFrameCache: frame \"" + e.name + "\" lies outside \"" + textureFile + "\"");
            continue;
        }
        Rect rect(static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.width),
                  static_cast<float>(e.height));
        SpriteFrame* frame = SpriteFrame::createTrimmed(
            texture, rect, Vec2(static_cast<float>(e.offsetX), static_cast<float>(e.offsetY)),
            Size(static_cast<float>(e.frameWidth), static_cast<float>(e.frameHeight)), e.name);
        // Replaces an earlier frame of this name; sprites showing the old one hold their own
        // reference to it.
        if (frame) frames_[e.name] = RefPtr<SpriteFrame>(frame);
    }
    // Recorded only at the end, so a list that failed above is tried again on the next call.
    loadedLists_[listFile] = textureFile;
    return true;
}

Texture* SpriteFrameCache::sheetTexture(const std::string& listFile) const {
    auto known = loadedLists_.find(listFile);
    return known == loadedLists_.end() ? nullptr : TextureCache::instance().find(known->second);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& listFile) {
    auto known = loadedLists_.find(listFile);
    if (known == loadedLists_.end()) return;
    Texture* texture = TextureCache::instance().find(known->second);
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Frames are matched by their texture, not by list, so one added by hand from the same
        // picture goes too.
        if (texture && it->second->texture() == texture)
            it = frames_.erase(it);
        else
            ++it;
    }
    // The picture's name is read from the entry, so the entry is erased last.
    TextureCache::instance().remove(known->second);
    loadedLists_.erase(known);
}

void SpriteFrameCache::removeSheetsUnder(const std::string& folder) {
    // Names are collected first because each removal erases from loadedLists_, which would break a
    // loop running over it.
    std::vector<std::string> lists;
    for (const auto& [list, texture] : loadedLists_) {
        // A plain prefix test: "ui/" matches "ui/menu.txt", but "ui" would match "ui2/menu.txt" as
        // well, so end the folder with a slash.
        if (list.compare(0, folder.size(), folder) == 0) lists.push_back(list);
    }
    for (const std::string& list : lists) removeSpriteFramesFromFile(list);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // The key is the name given here, which may differ from the frame's own.
    frames_[name] = RefPtr<SpriteFrame>(frame);
}

SpriteFrame* SpriteFrameCache::frameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // Only a miss loads the waiting sheets, so a name already present is answered without them,
    // even if one of them would replace it. The search is repeated because loading may have added
    // the name.
    if (it == frames_.end() && !pending_.empty()) {
        loadPendingSheets();
        it = frames_.find(name);
    }
    // The cache owns the frame; a caller that keeps it past a removal needs its own reference.
    return it == frames_.end() ? nullptr : it->second.get();
}

// Waiting sheets are dropped unloaded, and the texture cache is not touched.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    loadedLists_.clear();
    pending_.clear();
}

} // namespace stage
