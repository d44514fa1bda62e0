// Skill records in file order: id, name, effect text, base value, value per level, icon.
#include "data/SkillConfiguration.h"

#include "shell/App.h"

// Turns the skill file into records found by id: loadSysConf fetches the bytes,
// loadSysConfFromBytes decodes them and getSysConf looks them up. Records are not replaced or
// removed once held, so a returned pointer stays good until this object is destroyed.
SkillConfiguration::~SkillConfiguration() { App::appLog("Release SkillConfiguration"); }

bool SkillConfiguration::loadSysConf(std::string fileName) {
    if (auto bytes = ReadConfigFile(fileName)) loadSysConfFromBytes(bytes->data(), bytes->size());
    return true;
}

int64_t SkillConfiguration::loadSysConfFromBytes(const uint8_t* bytes, size_t size) {
    return ReadConfigRecords(
        bytes, size,
        [](ReadBuffer& in) {
            auto r = std::make_unique<SkillRecord>();
            // The reads must keep the file's field order, because each starts where the previous
            // one stopped.
            r->id = in.GetInt();
            r->name = in.GetString();
            r->effect = in.GetString();
            r->base = in.GetInt();
            r->perLevel = in.GetInt();
            r->icon = in.GetString();
            return r;
        },
        [this](std::unique_ptr<SkillRecord> r) { m_byId.insert(std::move(r)); });
}

const SkillRecord* SkillConfiguration::getSysConf(int id) const { return m_byId.find(id); }
