#include "MarkTestSupport.h"

#include "common/TestSupport.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"

#include <QDir>

MarkWindowFixture::MarkWindowFixture()
{
    folders = {temp.filePath(QStringLiteral("program")), temp.filePath(QStringLiteral("data"))};
    QDir().mkpath(folders.program);
}

MarkWindowFixture::~MarkWindowFixture() = default;

void MarkWindowFixture::Create() { form = std::make_unique<TDOG_Form>(messages, folders); }

void MarkWindowFixture::ShowActive()
{
    if (!form)
        Create();
    Form().move(200, 200);
    ::ShowActive(Form());
}

QString MarkWindowFixture::WritePicture(const QString& name, int width, int height)
{
    const QString path = temp.filePath(name);
    TBitmap bitmap;
    bitmap.SetImage(PhotoLikeImage(width, height));
    SaveAsPng(bitmap, path);
    return path;
}
