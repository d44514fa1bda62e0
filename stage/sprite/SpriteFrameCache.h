// Every sprite-sheet frame loaded so far, by frame name (names are unique across sheets; a later
// sheet replaces a frame of the same name).
#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/sprite/SpriteFrame.h"

namespace stage {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();
    // Loads the frame list `listFile` (asset name) cut from the picture `textureFile`. Loading a
    // list again is cheap (it is remembered). Frames outside the picture are skipped with a log
    // line. False (with a log line) when either file is missing or the list is unreadable. The
    // picture's pixels are decoded when first drawn (or ahead of that, by a PictureLoader).
    bool addSpriteFramesWithFile(const std::string& listFile, const std::string& textureFile);
    // Remembers a sheet to be loaded later (loadPendingSheets); until then a frame asked for and
    // not found loads every remembered sheet first, so nothing that needs one goes without.
    void addSpriteFramesLater(const std::string& listFile, const std::string& textureFile);
    // Loads the remembered sheets (frame lists and sizes; the pixels as addSpriteFramesWithFile).
    void loadPendingSheets() const;
    size_t pendingSheetCount() const { return pending_.size(); }
    // The picture of a loaded list, or null.
    Texture* sheetTexture(const std::string& listFile) const;
    // Forgets the frames of a loaded list and its picture (sprites showing them keep theirs
    // until they go). Loading the list again later reads it anew.
    void removeSpriteFramesFromFile(const std::string& listFile);
    // The same for every loaded list whose name starts with `folder`.
    void removeSheetsUnder(const std::string& folder);
    // Adds (retains) one frame under `name`.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame, or null when no loaded (or remembered) sheet has it.
    SpriteFrame* frameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const { return frameByName(name) != nullptr; }
    size_t frameCount() const { return frames_.size(); }
    // Forgets every frame and loaded list (tests, memory warnings).
    void removeAll();

private:
    bool load(const std::string& listFile, const std::string& textureFile) const;

    mutable std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    mutable std::unordered_map<std::string, std::string> loadedLists_; // list file → texture file
    mutable std::vector<std::pair<std::string, std::string>> pending_; // (list, texture), in order
};

} // namespace stage
