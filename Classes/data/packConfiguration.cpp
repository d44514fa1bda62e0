// Item records in file order: id, name, description, usable, icon, number.
#include "data/packConfiguration.h"

#include "shell/App.h"

// Decodes the item file into records that the id index owns, with a second index by name that only
// points at them. Both getSysConf overloads therefore return the same object for the same item,
// valid as long as this table lives.
packConfiguration::~packConfiguration() { App::appLog("Release packConfiguration"); }

bool packConfiguration::loadSysConf(std::string fileName) {
    if (auto bytes = ReadConfigFile(fileName)) loadSysConfFromBytes(bytes->data(), bytes->size());
    return true;
}

int64_t packConfiguration::loadSysConfFromBytes(const uint8_t* bytes, size_t size) {
    return ReadConfigRecords(
        bytes, size,
        [](ReadBuffer& in) {
            auto r = std::make_unique<PackRecord>();
            r->id = in.GetInt();
            r->name = in.GetString();
            r->description = in.GetString();
            r->usable = in.GetInt();
            r->icon = in.GetString();
            r->number = in.GetInt();
            return r;
        },
        [this](std::unique_ptr<PackRecord> r) {
            // Only a record kept by id reaches the name index, so no name points at a freed one.
            // If ids 5 and 9 share a name, both are found by id, but the name leads to 5 when it
            // came first.
            if (const PackRecord* kept = m_byId.insert(std::move(r))) m_byName.try_emplace(kept->name, kept);
        });
}

const PackRecord* packConfiguration::getSysConf(int id) const { return m_byId.find(id); }

const PackRecord* packConfiguration::getSysConf(std::string name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}
