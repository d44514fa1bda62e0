// One skill the fighter owns as the game server sends it (answer 1013), and the reading of that list.
#pragma once
#include <vector>

class ReadBuffer;

struct SkillInfo {
    int skillId = 0; // key into the skill table
    int level = 0;
};

// Reads the int count and then up to that many skills into `out` (replacing what it held). Reading
// stops where the answer ends; a record cut short is dropped. Returns the number read.
int ReadSkillList(ReadBuffer& in, std::vector<SkillInfo>& out);
