// The frame list of a sprite sheet, our own text format, one item per line:
//   stage-sheet 1
//   frame <name> <x> <y> <w> <h>      (texture pixels, origin top left)
//   frame <name> <x> <y> <w> <h> <ox> <oy> <ow> <oh>
//                                      (a frame of ow x oh whose transparent border was cut away:
//                                       the w x h kept lies at (ox, oy) from the frame's top left)
// Lines starting with '#' and blank lines are ignored. The file comes with the content, so the
// parser accepts any bytes: a damaged line is skipped, a missing header refuses the whole file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

struct SheetEntry {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    // Where the stored rectangle lies in the whole frame, and the whole frame's size (equal to
    // width x height at offset 0, 0 for a frame that was not cut).
    int offsetX = 0, offsetY = 0, frameWidth = 0, frameHeight = 0;
};

struct SheetList {
    std::vector<SheetEntry> frames;
    int skippedLines = 0; // damaged lines that were ignored
};

// Parses a frame list; nothing when the header line is missing or of another version.
std::optional<SheetList> parseSheetList(std::string_view text);

// Writes a frame list in the format parseSheetList reads (content tools and tests).
std::string formatSheetList(const std::vector<SheetEntry>& frames);

} // namespace stage
