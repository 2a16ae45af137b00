#include "saving.h"

#include "Error.h"

namespace {
[[noreturn]] void NotYet(const char* what)
{
    throw EPictureError(QStringLiteral("%1 is not available yet").arg(QString::fromLatin1(what)));
}
} // namespace

void SaveGraphicByExtension(const TGraphic&, const QString&, const QString&, QString&, IMessageService&)
{
    NotYet("SaveGraphicByExtension");
}
void SaveAsJpeg(const TGraphic&, const QString&) { NotYet("SaveAsJpeg"); }
void SaveAsPng(const TGraphic&, const QString&) { NotYet("SaveAsPng"); }
void SaveAsGif(const TGraphic&, const QString&) { NotYet("SaveAsGif"); }
void SaveAsTarga(const TGraphic&, const QString&) { NotYet("SaveAsTarga"); }
void SaveAsJpeg2000(const TGraphic&, const QString&) { NotYet("SaveAsJpeg2000"); }
void SaveAsMetafile(const TGraphic&, const QString&) { NotYet("SaveAsMetafile"); }
QString NumberedFileName(const QString& fileName) { return fileName; }
