// Cores from the CPU affinity, falling back to the cores online.
#include "server/UsableCores.h"

#include <sched.h>
#include <unistd.h>

namespace kav::server {

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return unsigned(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1u;
}

} // namespace kav::server
