#pragma once
// Reading a picture file for a mark: like LoadBitmapFromFile, except that a
// picture with its own alpha channel keeps it.

#include "picture/model/Bitmap.h"

#include <QString>
#include <memory>

// A picture whose format carries alpha (PNG, 32-bit Targa, Photoshop, icons)
// and has pixels that are not fully opaque comes back holding its straight
// alpha (TBitmap::HasAlphaChannel; an icon gives its largest picture). Every
// other file is read exactly as LoadBitmapFromFile reads it. Throws as that
// does when the file cannot be read.
[[nodiscard]] std::unique_ptr<TBitmap> LoadBitmapKeepingAlpha(const QString& fileName);

// True when the file's format stores an alpha channel for its picture,
// whether or not any pixel uses it; false for formats without alpha and for
// files that cannot be read.
[[nodiscard]] bool FileHasAlphaChannel(const QString& fileName);
