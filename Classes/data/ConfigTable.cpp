// Data files come from the application's assets; damage in them is reported to the engine's log.
#include "data/ConfigTable.h"

#include "hexrig/protocol/EngineBufferAssert.h"
#include "stage/services/FileUtils.h"

std::optional<std::vector<uint8_t>> ReadConfigFile(const std::string& fileName) {
    RouteBufferAssertsToEngineLog();
    return stage::FileUtils::instance().readAsset(fileName);
}
