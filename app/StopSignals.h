#pragma once
// SIGINT (Ctrl+C) and SIGTERM while the command line marks files: read as a
// request to stop rather than ending the program with pictures in flight.
// From the moment this is made the two signals are blocked in the thread that
// makes it and in every thread started after it, and they wait on a
// signalfd: no handler runs, and the signal mask is all that this changes
// for the process. Make it before any other thread starts.

class TStopSignals {
public:
    TStopSignals();
    // Closes the descriptor and unblocks the signals in this thread again.
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // Readable when a signal waits; -1 when no descriptor could be had (the
    // signals are then left as they were).
    [[nodiscard]] int Fd() const { return fd_; }
    // The number of the signal that waits, taken; 0 when none waits.
    [[nodiscard]] int Take();
    // Lets a further SIGINT or SIGTERM end the program at once, as it would
    // without this.
    void LetThrough();

private:
    int fd_ = -1;
    bool blocked_ = false;
};
