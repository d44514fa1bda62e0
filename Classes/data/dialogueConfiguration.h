// The dialogue table ("dialogueData.data"): the lines of the story dialogues, by dialogue and line.
// The dialogue screen loads it on every creation; records already held stay as they are.
#pragma once
#include "data/ConfigTable.h"

#include <string>

struct DialogueRecord {
    int id = 0;           // dialogue number × 10 + line number
    std::string speaker;  // name shown for the other party
    std::string text;     // the line
    std::string portrait; // picture frame name of the other party
    int side = 0;         // 1: the player speaks the line

    // True when the player speaks this line.
    bool spokenByPlayer() const { return side == 1; }
};

class dialogueConfiguration {
public:
    dialogueConfiguration() = default;
    dialogueConfiguration(const dialogueConfiguration&) = delete;
    dialogueConfiguration& operator=(const dialogueConfiguration&) = delete;
    // Releases the records and logs "Release dialogueConfiguration".
    ~dialogueConfiguration();

    // Adds the records of this asset file (the first record of an id stays); true always.
    bool loadSysConf(std::string fileName);
    // Adds the records of a data file's bytes; returns the number of complete records read.
    int64_t loadSysConfFromBytes(const uint8_t* bytes, size_t size);
    // The record with this id, or null: callers must check.
    const DialogueRecord* getSysConf(int id) const;
    size_t size() const { return m_byId.size(); }

private:
    ConfigIndex<DialogueRecord> m_byId;
};
