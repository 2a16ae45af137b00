#pragma once
// The batch of the command line: every input file, and the pictures of every
// input folder as a drop scans them, marked in copies beside them, without a
// window. It runs in a QGuiApplication on any platform (offscreen too).

#include "CommandLine.h"

#include <cstdio>

enum class TMarkExit : int { AllMarked = 0, SomeFailed = 1, BadUsage = 2 };

// Marks the files with the options, at most options.jobs at a time (one per
// core when 0). Prints "original → copy" per file to out as each is done, and
// each failure, with its file and reason, to err; a progress bar goes to err
// when it is a terminal.
[[nodiscard]] TMarkExit RunMarkFiles(const TMarkOptions& options, const QStringList& inputs, std::FILE* out,
                                     std::FILE* err);
