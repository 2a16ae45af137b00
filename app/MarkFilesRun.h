#pragma once
// The batch of the command line: every picture file given, and the pictures
// of every folder given (every kind the program reads), marked in copies
// beside them, without a window. It runs in a QGuiApplication on any
// platform (offscreen too).

#include "CommandLine.h"

#include <cstdio>

class TStopSignals;

enum class TMarkExit : int {
    AllMarked = 0,   // every picture marked or passed over as marked before
    SomeFailed = 1,  // a picture failed, or a file given is not a picture
    BadUsage = 2,
    Interrupted = 130, // stopped by SIGINT
    Terminated = 143,  // stopped by SIGTERM
};

// Marks the files with the options, at most options.jobs at a time (one per
// core when 0). Prints "original → copy" per file to out as each is done;
// each failure, with its file and reason, to err, and at the end a closing
// line there: "12 marked, 1 failed, 3 not pictures passed over". A progress
// bar goes to err when it is a terminal. With stop, a SIGINT or SIGTERM
// begins no further file: the files in flight are finished (no copy is left
// half written), the closing line says how many were not begun, and the
// exit status is the signal's; a second signal ends the program at once.
[[nodiscard]] TMarkExit RunMarkFiles(const TMarkOptions& options, const QStringList& inputs, std::FILE* out,
                                     std::FILE* err, TStopSignals* stop = nullptr);
