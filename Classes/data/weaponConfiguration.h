// The weapon table ("weaponData.data"): names, effect texts, values and icons of the weapons.
#pragma once
#include "data/ConfigTable.h"

#include <string>

struct WeaponRecord {
    int id = 0;
    std::string name;
    std::string effect; // a format with two integer conversions (fill it with SafeFormat)
    int base = 0;
    std::string icon; // picture frame name
};

class weaponConfiguration {
public:
    weaponConfiguration() = default;
    weaponConfiguration(const weaponConfiguration&) = delete;
    weaponConfiguration& operator=(const weaponConfiguration&) = delete;
    // Releases the records and logs "Release weaponConfiguration".
    ~weaponConfiguration();

    // Adds the records of this asset file (the first record of an id stays); true always.
    bool loadSysConf(std::string fileName);
    // Adds the records of a data file's bytes; returns the number of complete records read.
    int64_t loadSysConfFromBytes(const uint8_t* bytes, size_t size);
    // The record with this id, or null: callers must check.
    const WeaponRecord* getSysConf(int id) const;
    size_t size() const { return m_byId.size(); }

private:
    ConfigIndex<WeaponRecord> m_byId;
};
