// Dialogue records in file order: id, speaker, text, portrait, side.
#include "data/dialogueConfiguration.h"

#include "shell/App.h"

// Decodes the dialogue file into records and hands them out by id, one spoken line per record.
dialogueConfiguration::~dialogueConfiguration() { App::appLog("Release dialogueConfiguration"); }

bool dialogueConfiguration::loadSysConf(std::string fileName) {
    // Loading the file again decodes every record anew, but those whose id is held are dropped, so
    // pointers given out earlier remain valid.
    if (auto bytes = ReadConfigFile(fileName)) loadSysConfFromBytes(bytes->data(), bytes->size());
    return true;
}

int64_t dialogueConfiguration::loadSysConfFromBytes(const uint8_t* bytes, size_t size) {
    return ReadConfigRecords(
        bytes, size,
        [](ReadBuffer& in) {
            auto r = std::make_unique<DialogueRecord>();
            r->id = in.GetInt();
            r->speaker = in.GetString();
            r->text = in.GetString();
            r->portrait = in.GetString();
            r->side = in.GetInt();
            return r;
        },
        [this](std::unique_ptr<DialogueRecord> r) { m_byId.insert(std::move(r)); });
}

const DialogueRecord* dialogueConfiguration::getSysConf(int id) const { return m_byId.find(id); }
