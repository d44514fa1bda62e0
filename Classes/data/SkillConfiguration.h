// The skill table ("SkillData.data"): names, effect texts, values and icons of the skills.
#pragma once
#include "data/ConfigTable.h"

#include <string>

struct SkillRecord {
    int id = 0;
    std::string name;
    std::string effect; // a format with one integer conversion (fill it with SafeFormat)
    int base = 0;
    int perLevel = 0; // value added per level
    std::string icon; // picture frame name
};

class SkillConfiguration {
public:
    SkillConfiguration() = default;
    SkillConfiguration(const SkillConfiguration&) = delete;
    SkillConfiguration& operator=(const SkillConfiguration&) = delete;
    // Releases the records and logs "Release SkillConfiguration".
    ~SkillConfiguration();

    // Adds the records of this asset file (the first record of an id stays); true always.
    bool loadSysConf(std::string fileName);
    // Adds the records of a data file's bytes; returns the number of complete records read.
    int64_t loadSysConfFromBytes(const uint8_t* bytes, size_t size);
    // The record with this id, or null: callers must check.
    const SkillRecord* getSysConf(int id) const;
    size_t size() const { return m_byId.size(); }

private:
    ConfigIndex<SkillRecord> m_byId;
};
