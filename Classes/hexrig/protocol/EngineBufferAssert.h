// Sends the reports of failed byte-buffer checks to the engine's log.
#pragma once

// Installs the engine-log sink for failed buffer checks; safe to call any number of times.
void RouteBufferAssertsToEngineLog();
