#pragma once
// Writing pictures in the format that the target name's extension names.

#include "Graphic.h"
#include "MessageService.h"

#include <QString>

// Shows the target name in a message box, then writes the graphic in the
// format its extension names (defaultExt when it names none of the seven).
// savedName receives the name actually written.
void SaveGraphicByExtension(const TGraphic& graphic, const QString& fileName, const QString& defaultExt,
                            QString& savedName, IMessageService& messages);
void SaveAsJpeg(const TGraphic& graphic, const QString& fileName);
void SaveAsPng(const TGraphic& graphic, const QString& fileName);
void SaveAsGif(const TGraphic& graphic, const QString& fileName);
void SaveAsTarga(const TGraphic& graphic, const QString& fileName);
void SaveAsJpeg2000(const TGraphic& graphic, const QString& fileName);
void SaveAsMetafile(const TGraphic& graphic, const QString& fileName);
// The name itself when no file of that name exists, else the first free "name[n].ext".
[[nodiscard]] QString NumberedFileName(const QString& fileName);
