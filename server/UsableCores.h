// How many cores this process may run on, for sizing thread pools and queues.
#pragma once

namespace kav::server {

// The cores of this process's CPU affinity (what taskset allows), at least 1.
unsigned usableCores();

} // namespace kav::server
