// Child processes for the desktop program's tests.
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program on two pipes and talks to it under time limits. The constructor spawns it with
// the merged environment and keeps one end of each pipe; readLine polls the output pipe into a
// buffer and cuts lines from it, and takeRest hands over what the buffer still holds. wait
// collects the exit code once and remembers it, and signal and the destructor check that memory
// before they send anything to the process id. runCommand puts these steps in order for a command
// that needs no input.
extern char** environ;

namespace desktoptest {
namespace {

using Clock = std::chrono::steady_clock;

// Merging through a map leaves one entry per name, with `extra` winning over the inherited value.
// Entries are split at the first '=', so "A=b=c" keeps "b=c" as its value, and an entry without
// '=' is dropped.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : extra) all[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : all) out.push_back(k + "=" + v);
    return out;
}

// The result points into `strings`, which must therefore outlive it unchanged. The closing null
// marks the end of the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A passed deadline gives 0, because poll takes a negative time as no limit at all.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           bool mergeStderr) {
    int inPipe[2], outPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies below lose that
    // flag and survive. Otherwise the child would hold the write end of its own input and never
    // see it end.
    if (pipe2(inPipe, O_CLOEXEC) != 0) return;
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        close(inPipe[0]);
        close(inPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    if (mergeStderr) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    // Copies are made because the spawn call wants writable char pointers; both vectors live until
    // it has returned.
    std::vector<std::string> args = argv;
    std::vector<std::string> envs = mergedEnvironment(env);
    std::vector<char*> argp = pointers(args), envp = pointers(envs);
    pid_t pid = -1;
    // On failure pid_ stays -1, which is how started() reports it; the pipe ends are still stored,
    // for the destructor to close.
    if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must go here: while this process held the output's write end, reading would
    // never reach end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    // With the signal ignored, writing to a child that has ended makes write() return false
    // instead of ending the test program. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    // Once exit_ is set the process id has been given back to the system and may belong to another
    // program, so nothing is killed then. Waiting after the kill collects the child, which would
    // otherwise stay as a zombie.
    if (pid_ > 0 && !exit_) {
        kill(pid_, SIGKILL);
        wait(10);
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
}

bool ChildProcess::write(const std::string& bytes) {
    size_t done = 0;
    // A pipe may take only part of the bytes, so the loop goes on from `done`. After closeInput
    // the loop does not run, and only an empty text still counts as written.
    while (in_ >= 0 && done < bytes.size()) {
        ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return done == bytes.size();
}

void ChildProcess::closeInput() {
    if (in_ >= 0) close(in_);
    // The -1 stops the destructor and a second call from closing a descriptor number that may have
    // been reused.
    in_ = -1;
}

std::optional<std::string> ChildProcess::readLine(double seconds) {
    // One deadline covers the whole call, so output that trickles in without a line break cannot
    // stretch it.
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        // The buffer is searched before the pipe is read, since one read may bring several lines:
        // after "a\nb\nc" the next two calls return "a" and "b", and "c" waits for its line break
        // or for takeRest.
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        if (out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        int r = poll(&p, 1, remainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        // Zero means the time ran out; the part of a line read so far stays buffered.
        if (r <= 0) return std::nullopt;
        char chunk[65536];
        ssize_t n = read(out_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<int> ChildProcess::wait(double seconds) {
    // waitpid gives a child's status only once, so later calls answer from the stored code.
    if (exit_) return exit_;
    if (pid_ <= 0) return std::nullopt;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // A process descriptor becomes readable when the child ends, so waiting needs no sleeping.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    for (;;) {
        int status = 0;
        // The child is checked before the clock, so even a wait of 0 seconds collects one that has
        // already ended.
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A child killed by SIGKILL, which is 9, gives 128 + 9 = 137.
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if ((r < 0 && errno != EINTR) || Clock::now() >= deadline) break;
        // Where the system gives no process descriptor, the child is looked at every 5 ms instead.
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            poll(&p, 1, remainingMs(deadline));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (pidfd >= 0) close(pidfd);
    return exit_;
}

std::string ChildProcess::takeRest() {
    std::string rest;
    rest.swap(buffered_);
    return rest;
}

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !exit_) kill(pid_, sig);
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         double seconds) {
    ChildProcess child(argv, env);
    CommandResult result;
    // Closed before reading, so a command that reads its input meets the end of it instead of
    // waiting.
    child.closeInput();
    while (auto line = child.readLine(seconds)) result.out += *line + "\n";
    result.out += child.takeRest();
    auto code = child.wait(seconds);
    // -1 stands for a command that did not start or did not end in time; in the latter case the
    // destructor of `child` kills it on return.
    result.code = code ? *code : -1;
    return result;
}

} // namespace desktoptest
