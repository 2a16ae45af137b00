/*
 * Answers every extension with no graphic class, registers no file, and refuses bitmap loading
 * with EPictureError.
 */
#include "loading.h"

#include "Error.h"

TGraphicClass GraphicClassForExtension(const QString&) { return nullptr; }
bool IsRegisteredGraphicFile(const QString&) { return false; }
std::unique_ptr<TBitmap> LoadBitmapFromFile(const QString&)
{
    throw EPictureError(QStringLiteral("LoadBitmapFromFile is not available yet"));
}
