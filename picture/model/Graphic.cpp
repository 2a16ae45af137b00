/*
 * Shared behaviour of every picture kind: transparency fires OnChange only on a real change,
 * Assign and SaveToStream refuse unless a kind overrides them, and a file loads through the kind's
 * stream reader.
 */
#include "Graphic.h"

#include "Error.h"
#include "FileIO.h"

#include <QBuffer>

void TGraphic::SetTransparent(bool value)
{
    if (transparent_ != value) {
        transparent_ = value;
        Changed();
    }
}

void TGraphic::Assign(const TGraphic& source)
{
    throw EPictureError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(QString::fromLatin1(source.ClassName()), QString::fromLatin1(ClassName())));
}

void TGraphic::SaveToStream(QIODevice&) const
{
    throw EPictureError(QStringLiteral("Cannot save a %1 to a stream").arg(QString::fromLatin1(ClassName())));
}

void TGraphic::LoadFromFile(const QString& fileName)
{
    QByteArray data = ReadWholeFile(fileName);
    // The kind's stream reader reads from a buffer over bytes already in memory.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}
