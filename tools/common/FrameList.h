// The frame list of a sprite sheet ("stage-sheet 1", then `frame <name> <x> <y> <w> <h>` lines,
// texture pixels with the origin at the top left; '#' starts a comment line). A frame whose
// transparent border was cut away carries four more numbers, `<ox> <oy> <ow> <oh>`: where the kept
// rectangle lies in the frame (from its top left) and the frame's whole size.
#pragma once
#include <string>
#include <vector>

namespace kavtools {

struct SheetFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    int ox = 0, oy = 0, ow = 0, oh = 0; // ow == 0: not cut (the frame is w x h)
};

// Writes a frame list.
std::string writeFrameList(const std::vector<SheetFrame>& frames);

// Parses a frame list; false and `error` on a bad header or line.
bool parseFrameList(const std::string& text, std::vector<SheetFrame>* frames, std::string* error);

} // namespace kavtools
