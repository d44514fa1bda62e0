// Weapon records in file order: id, name, effect text, base value, icon.
#include "data/weaponConfiguration.h"

#include "shell/App.h"

// Decodes the weapon file into records owned by the id index and looked up through getSysConf.
weaponConfiguration::~weaponConfiguration() { App::appLog("Release weaponConfiguration"); }

bool weaponConfiguration::loadSysConf(std::string fileName) {
    if (auto bytes = ReadConfigFile(fileName)) loadSysConfFromBytes(bytes->data(), bytes->size());
    // An unreadable file also ends here, leaving the table as it was, so size() is what shows
    // whether anything was loaded.
    return true;
}

// Discarded duplicates count too: records with ids 1, 1 and 2 return 3, while an empty table grows
// to 2.
int64_t weaponConfiguration::loadSysConfFromBytes(const uint8_t* bytes, size_t size) {
    return ReadConfigRecords(
        bytes, size,
        [](ReadBuffer& in) {
            auto r = std::make_unique<WeaponRecord>();
            r->id = in.GetInt();
            r->name = in.GetString();
            r->effect = in.GetString();
            r->base = in.GetInt();
            r->icon = in.GetString();
            return r;
        },
        [this](std::unique_ptr<WeaponRecord> r) { m_byId.insert(std::move(r)); });
}

const WeaponRecord* weaponConfiguration::getSysConf(int id) const { return m_byId.find(id); }
