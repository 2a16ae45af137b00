#include "StopSignals.h"

#include <csignal>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {
[[nodiscard]] sigset_t StopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
} // namespace

TStopSignals::TStopSignals()
{
    const sigset_t set = StopSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    fd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return;
    }
    blocked_ = true;
}

TStopSignals::~TStopSignals()
{
    if (fd_ >= 0)
        ::close(fd_);
    LetThrough();
}

int TStopSignals::Take()
{
    signalfd_siginfo info{};
    if (fd_ < 0 || ::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return 0;
    return static_cast<int>(info.ssi_signo);
}

void TStopSignals::LetThrough()
{
    if (!blocked_)
        return;
    // The other threads keep them blocked; a signal for the process then
    // goes to this thread, whose default action ends the process.
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    blocked_ = false;
}
