#pragma once
// Runs a program as a whole process and measures what it cost: wall time,
// CPU time (user and system) and peak resident memory, all from wait4().
// Used to compare our command-line tool with its peers, process for process.

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

struct ProcessCost {
    double wallMs = 0;
    double cpuMs = 0;  // user and system time of the process
    double peakMB = 0; // ru_maxrss, in mebibytes
};

[[nodiscard]] inline double Milliseconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// Runs argv[0] (looked up in PATH when it has no slash) with its standard
// output and error sent to /dev/null, and waits for it. Throws when it
// cannot be started or does not exit with 0, naming the command.
inline ProcessCost RunProcess(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto describe = [&] {
        std::string text;
        for (const std::string& a : argv)
            text += (text.empty() ? "" : " ") + a;
        return text;
    };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + describe() + ": " + std::strerror(spawned));

    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    do
        waited = wait4(pid, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + describe());
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The middle of the values (the mean of the two middle ones for an even
// count); 0 for none.
[[nodiscard]] inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One side of a comparison: the command it runs and what each run cost.
struct Side {
    std::string name;
    std::vector<std::string> argv;
    std::vector<ProcessCost> runs;

    [[nodiscard]] double Wall() const { return MedianOf(&ProcessCost::wallMs); }
    [[nodiscard]] double Cpu() const { return MedianOf(&ProcessCost::cpuMs); }
    [[nodiscard]] double Peak() const { return MedianOf(&ProcessCost::peakMB); }

private:
    [[nodiscard]] double MedianOf(double ProcessCost::*cost) const
    {
        std::vector<double> values;
        for (const ProcessCost& run : runs)
            values.push_back(run.*cost);
        return Median(std::move(values));
    }
};

} // namespace bench
