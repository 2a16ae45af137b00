#pragma once
// Writing pictures in the format that the target name's extension names.

#include "saving_claim.h"
#include "picture/model/Graphic.h"

#include <QString>

// The name that saving under fileName writes: fileName itself when its
// extension names a writable format, else fileName with defaultExt.
[[nodiscard]] QString SaveTargetName(const QString& fileName, const QString& defaultExt);
// Writes the graphic in the format its extension names (defaultExt when it
// names none of the writable ones) and returns the name written. Shows
// nothing; throws on failure, leaving no partial file.
QString SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName,
                              const QString& defaultExt);
void SaveAsJpeg(const TGraphic& graphic, const QString& fileName);
void SaveAsPng(const TGraphic& graphic, const QString& fileName);
void SaveAsGif(const TGraphic& graphic, const QString& fileName);
void SaveAsTarga(const TGraphic& graphic, const QString& fileName);
void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName);
void SaveAsMetafile(const TGraphic& graphic, const QString& fileName);
// The name itself when no file of that name exists, else the first free "name[n].ext".
[[nodiscard]] QString NumberedFileName(const QString& fileName);
// The numbered names that "Save" writes a copy of fileName under: its stem
// with "[n]" and its own extension when that names a writable format, else
// defaultExt, in the case of fileName's extension ("PHOTO.TIF" gives
// "PHOTO[n].BMP").
[[nodiscard]] TNumberedNames SaveCopyNames(const QString& fileName, const QString& defaultExt);
