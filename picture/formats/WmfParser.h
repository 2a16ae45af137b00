#pragma once
// Decoding a Windows metafile, placeable or plain, into drawing commands.

#include "MetafileScript.h"

#include <QByteArrayView>

// Checks the headers and every record against the data and decodes the
// records the player draws; unknown records are skipped. A placeable file's
// size is its bounding box at its own units per inch, shown at 96 pixels per
// inch; a plain file's is the window extent its records set, one pixel per
// logical unit. Throws EInvalidGraphic for damaged data, a plain file that
// sets no window extent, or a picture too large to allocate.
[[nodiscard]] MetafileScript ParseWmf(QByteArrayView data);
