/*
 * Fills a list of owned skills from an answer, reading each one as an int id followed by a
 * one-character level.
 */
#include "scenes/character/SkillInfo.h"

#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"

int ReadSkillList(ReadBuffer& in, std::vector<SkillInfo>& out) {
    out.clear();
    const int count = in.GetInt();
    return static_cast<int>(ReadRecords(in, count, out, [](ReadBuffer& b) {
        SkillInfo info;
        info.skillId = b.GetInt();
        info.level = b.GetChar();
        return info;
    }));
}
