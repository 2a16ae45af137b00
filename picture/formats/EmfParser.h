#pragma once
// Decoding an enhanced metafile into drawing commands.

#include "MetafileScript.h"

#include <QByteArrayView>

// Checks the header and every record against the data and decodes the
// records the player draws; unknown records are skipped. The picture's size
// is its frame measured on the reference device the header names. Throws
// EInvalidGraphic for damaged data or a picture too large to allocate.
[[nodiscard]] MetafileScript ParseEmf(QByteArrayView data);

// True when the data starts like an enhanced metafile.
[[nodiscard]] bool LooksLikeEmf(QByteArrayView data);
