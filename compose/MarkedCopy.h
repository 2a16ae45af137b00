#pragma once
// One file of a batch: the photo read upright with its metadata, the mark
// laid at its placement at the photo's full size, and the copy written beside
// the original under the first free numbered name. The original is never
// written. Widget-free and safe on worker threads: each call works on its own
// picture, and a name is claimed on the disk before it is written.

#include "Compositor.h"
#include "Placement.h"

#include <QString>

struct TMarkJob {
    TMarkSettings mark;
    TPlacement placement;
    bool keepPhotoData = true; // false: the copy carries only the colour profile
};

// The extension, with its dot, of a marked copy of fileName: the file's own
// format's when the program writes that format (".jpeg" gives ".jpg"), else
// ".png".
[[nodiscard]] QString MarkedCopyExtension(const QString& fileName);

// Marks the file and writes the copy, "name[1].ext" or the first free
// number after it; returns the name written. Throws EPictureError with the
// reason when the file cannot be read, when the placement puts the mark
// beside the picture, or when the copy cannot be written; nothing of a copy
// is left behind then.
QString WriteMarkedCopy(const QString& fileName, const TMarkJob& job);
