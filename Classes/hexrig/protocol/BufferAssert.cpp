// The default sink writes the two lines of a failed check to standard error.
#include "hexrig/protocol/BufferAssert.h"

#include <cstdio>

namespace {

// Passes each failed buffer check to the calling thread's own sink if it has one, otherwise to the
// process-wide sink.
void StderrSink(const char* message, const char* file, const char* operation, int line) {
    std::fprintf(stderr, "Assert failed: %s\n", message);
    std::fprintf(stderr, "%s function:%s line:%d\n", file, operation, line);
}

// Initialized at compile time, so a check failing while other static objects are being constructed
// already finds a usable sink.
constinit BufferAssertSink g_sink = &StderrSink;
constinit thread_local BufferAssertSink t_sink = nullptr;

} // namespace

void SetBufferAssertSink(BufferAssertSink sink) { g_sink = sink ? sink : &StderrSink; }

BufferAssertSink GetBufferAssertSink() { return g_sink; }

void SetThreadBufferAssertSink(BufferAssertSink sink) { t_sink = sink; }

void ReportBufferAssert(const char* message, const char* file, const char* operation, int line) {
    (t_sink ? t_sink : g_sink)(message, file, operation, line);
}
