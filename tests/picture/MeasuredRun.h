#pragma once
// Runs a program in a fresh process and measures it: its exit, what it
// wrote to standard error, and the most memory it held (the child's own
// peak resident size from wait4, which nothing before it in this process
// can hide). A child that runs past the hang guard is killed and reported.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct MeasuredRun {
    bool finished = false; // false: killed by the hang guard, or not started
    int exitCode = -1;
    QString err;
    long peakKilobytes = 0; // ru_maxrss of the child alone
};

// extraEnvironment: NAME=value entries added to (or replacing) this
// process's environment for the child.
inline MeasuredRun RunMeasured(const QString& program, const QStringList& args,
                               const QStringList& extraEnvironment = {},
                               std::chrono::seconds hangGuard = std::chrono::seconds(60))
{
    MeasuredRun run;
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString& a : args)
        argStore.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const QString& extra : extraEnvironment)
            replaced = replaced || entry.starts_with(extra.section(u'=', 0, 0).toStdString() + "=");
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const QString& extra : extraEnvironment)
        envStore.push_back(extra.toStdString());
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return run;
    }
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);

    QByteArray err;
    const auto drain = [&] {
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            err.append(chunk, got);
    };
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    int status = 0;
    rusage usage{};
    bool killed = false;
    for (;;) {
        drain();
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    ::close(pipeEnds[0]);
    run.finished = !killed && WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = QString::fromUtf8(err);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}
