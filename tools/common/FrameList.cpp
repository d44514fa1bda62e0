// Frame list text format.
#include "common/FrameList.h"

#include <sstream>

namespace kavtools {

std::string writeFrameList(const std::vector<SheetFrame>& frames) {
    std::string out = "stage-sheet 1\n";
    for (const auto& f : frames) {
        out += "frame " + f.name + " " + std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.w) +
               " " + std::to_string(f.h);
        if (f.ow > 0) {
            out += " " + std::to_string(f.ox) + " " + std::to_string(f.oy) + " " + std::to_string(f.ow) + " " +
                   std::to_string(f.oh);
        }
        out += "\n";
    }
    return out;
}

bool parseFrameList(const std::string& text, std::vector<SheetFrame>* frames, std::string* error) {
    frames->clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        std::string word;
        w >> word;
        if (!header) {
            int version = 0;
            if (word != "stage-sheet" || !(w >> version) || version != 1) {
                if (error) *error = "missing \"stage-sheet 1\" header";
                return false;
            }
            header = true;
            continue;
        }
        SheetFrame f;
        std::string rest;
        bool good = word == "frame" && (w >> f.name >> f.x >> f.y >> f.w >> f.h);
        if (good && !(w >> std::ws).eof()) good = (w >> f.ox >> f.oy >> f.ow >> f.oh) && !(w >> rest);
        if (!good) {
            if (error) *error = "line " + std::to_string(lineNo) + ": bad frame line";
            return false;
        }
        frames->push_back(f);
    }
    if (!header) {
        if (error) *error = "empty frame list";
        return false;
    }
    return true;
}

} // namespace kavtools
