// A program started by a test with pipes to its standard input and output: write lines, read
// lines with a real-time limit, wait for its exit code. Standard error passes through unless merged.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace desktoptest {

class ChildProcess {
public:
    // Starts `argv` (argv[0] is the path) with `env` added to this process's environment; with
    // `mergeStderr` its standard error comes through the same pipe as its output.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                 bool mergeStderr = false);
    // Kills the program if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Writes bytes to its standard input.
    bool write(const std::string& bytes);
    // Closes its standard input (end of file for it).
    void closeInput();
    // The next line of its output without the line break, or nothing after `seconds` or at EOF.
    std::optional<std::string> readLine(double seconds);
    // Output read but not yet returned as a line (a last line without a line break).
    std::string takeRest();
    // Its exit code once it has ended within `seconds` (128 + signal when killed), else nothing.
    std::optional<int> wait(double seconds);
    // Sends a signal.
    void signal(int sig);

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffered_;
    std::optional<int> exit_;
};

// A command's exit code and standard output, run to completion (tools like xdotool).
struct CommandResult {
    int code = -1;
    std::string out;
};
CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         double seconds);

} // namespace desktoptest
