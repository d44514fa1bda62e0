// The item and weapon tables the character screens read, loaded from the compiled assets once per
// test program (the harness sets the asset folder first).
#pragma once
#include "data/packConfiguration.h"
#include "data/weaponConfiguration.h"
#include "shell/Singleton.h"

namespace contesttest {

inline void LoadCharacterTables() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
    Singleton<weaponConfiguration>::getInstance()->loadSysConf("weaponData.data");
}

} // namespace contesttest
