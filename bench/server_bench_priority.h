// The server benches on a shared machine: other programs' threads on the servers' cores or beside
// the clients add their time slices to every latency measured. On Linux each session is one
// scheduling group and groups share the cpus fairly whatever the nice values inside them, so the
// bench starts a session of its own and raises that group where it may. The figures it prints
// say which it got.
#pragma once
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kav::bench {

inline pid_t g_benchChild = -1;

inline void forwardToBench(int signal) {
    if (g_benchChild > 0) kill(g_benchChild, signal);
}

// Call first in main. Returns how the run is scheduled. In a process that leads its process
// group (run from an interactive shell) the bench forks: the parent stays in the terminal's
// group, passes Ctrl-C on and exits with the child's status; only the child returns.
inline std::string raiseBenchPriority() {
    if (setsid() < 0) {
        std::fflush(stdout);
        pid_t child = fork();
        if (child > 0) {
            g_benchChild = child;
            std::signal(SIGINT, forwardToBench);
            std::signal(SIGTERM, forwardToBench);
            int status = 0;
            while (waitpid(child, &status, 0) < 0) {}
            std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        if (child == 0) setsid();
    }
    if (FILE* group = std::fopen("/proc/self/autogroup", "w")) {
        bool raised = std::fputs("-20", group) >= 0;
        raised = std::fclose(group) == 0 && raised;
        if (raised) return "a scheduling group of its own at nice -20, above the machine's other programs";
    }
    if (setpriority(PRIO_PROCESS, 0, -20) == 0) return "nice -20 (no scheduling group of its own)";
    return "normal priority (other programs on the machine share its cpus)";
}

} // namespace kav::bench
