// A failed check gives two lines: "Assert failed: <message>" at debug priority, then the file,
// operation and line at error priority under the assertion tag.
#include "hexrig/protocol/EngineBufferAssert.h"

#include "hexrig/protocol/BufferAssert.h"
#include "stage/base/Log.h"

#include <string>

namespace {

constexpr const char* kAssertTag = "assert";

void EngineLogSink(const char* message, const char* file, const char* operation, int line) {
    stage::logDebug(std::string("Assert failed: ") + message);
    stage::logLine(stage::LogPriority::Error, kAssertTag,
                   std::string(file) + " function:" + operation + " line:" + std::to_string(line));
}

} // namespace

void RouteBufferAssertsToEngineLog() { SetBufferAssertSink(&EngineLogSink); }
