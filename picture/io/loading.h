#pragma once
// Reading picture files: the picture kind by extension, the registry test,
// and reading a file into a new bitmap.

#include "picture/model/Bitmap.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Makes an empty graphic of one kind; the "picture class" of a file name.
using TGraphicClass = std::unique_ptr<TGraphic> (*)();

// The picture class for the name's extension, or null.
[[nodiscard]] TGraphicClass GraphicClassForExtension(const QString& fileName);
// True when the name's extension occurs in the registry's file mask.
[[nodiscard]] bool IsRegisteredGraphicFile(const QString& fileName);
// Reads the file into a new bitmap that the caller owns, upright as the
// file's orientation tag asks.
[[nodiscard]] std::unique_ptr<TBitmap> LoadBitmapFromFile(const QString& fileName);

// The bytes of a picture file, read through ReadWholeFile: only a regular
// file, and none larger than the largest picture of its format (by the
// name's extension, FileBoundForName) can take. Every load by name reads
// through here.
[[nodiscard]] QByteArray ReadPictureFile(const QString& fileName);

// The file's bytes read by the class of its extension, or by the registry's
// kind for names without one, as a picture holder's generic load does, for a
// 32-bit bitmap to be made from it: a kind that can read straight into 32-bit
// pixels does so (see TGraphic::LoadFromStreamFor32Bits).
[[nodiscard]] std::unique_ptr<TGraphic> ReadGraphicFromBytes(const QString& fileName, const QByteArray& bytes);
// The bitmap that LoadBitmapFromFile makes of the graphic it read.
[[nodiscard]] std::unique_ptr<TBitmap> BitmapOfReadGraphic(const TGraphic& graphic);
