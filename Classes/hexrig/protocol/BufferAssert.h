// Reporting of failed checks in the byte buffers. The protocol code stands alone (the stand-in
// servers link it too), so the report goes through a replaceable sink; the game points it at the
// engine's log, the default writes to standard error.
#pragma once

// Receives one failed check: its message ("Buffer full", ...) and where it failed.
using BufferAssertSink = void (*)(const char* message, const char* file, const char* operation, int line);

// Installs the sink for every later failed check; null restores the standard-error sink.
void SetBufferAssertSink(BufferAssertSink sink);
// The process-wide sink (never null).
BufferAssertSink GetBufferAssertSink();
// Installs a sink for the calling thread only, ahead of the process-wide one; null removes it.
// Servers decoding packets from outside on their own threads report there instead.
void SetThreadBufferAssertSink(BufferAssertSink sink);
// Reports one failed check through the sink.
void ReportBufferAssert(const char* message, const char* file, const char* operation, int line);

#define KAV_BUFFER_ASSERT(message) ReportBufferAssert((message), __FILE__, __func__, __LINE__)
