// The item table ("packData.data"): names, descriptions, icons and numbers of the items the
// server names by id, also found by name.
#pragma once
#include "data/ConfigTable.h"

#include <string>

struct PackRecord {
    int id = 0;
    std::string name;
    std::string description;
    int usable = 0;   // 0: cannot be used from the pack
    std::string icon; // picture frame name
    int number = 0;   // drawn as a digit picture over the icon
};

class packConfiguration {
public:
    packConfiguration() = default;
    packConfiguration(const packConfiguration&) = delete;
    packConfiguration& operator=(const packConfiguration&) = delete;
    // Releases the records and logs "Release packConfiguration".
    ~packConfiguration();

    // Adds the records of this asset file (first record of an id or name stays); true always.
    bool loadSysConf(std::string fileName);
    // Adds the records of a data file's bytes; returns the number of complete records read.
    int64_t loadSysConfFromBytes(const uint8_t* bytes, size_t size);
    // The record with this id, or null: callers must check.
    const PackRecord* getSysConf(int id) const;
    // The record with this name, or null: callers must check.
    const PackRecord* getSysConf(std::string name) const;
    size_t size() const { return m_byId.size(); }

private:
    ConfigIndex<PackRecord> m_byId;
    std::map<std::string, const PackRecord*> m_byName;
};
