#include "ExifTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QJsonObject ExifToolTags(const QString& fileName)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-json"), QStringLiteral("-binary"), QStringLiteral("-G1"), QStringLiteral("-a"),
                    QStringLiteral("-n"), QStringLiteral("-all:all"), QStringLiteral("-ICC_Profile"),
                    QStringLiteral("-x"), QStringLiteral("System:all"), QStringLiteral("-x"),
                    QStringLiteral("ExifTool:all"), QStringLiteral("-x"), QStringLiteral("File:all"), fileName});
    if (!exiftool.waitForFinished(60000) || exiftool.exitStatus() != QProcess::NormalExit)
        return {};
    const QJsonArray files = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
    return files.isEmpty() ? QJsonObject() : files.first().toObject();
}

QByteArray ExifToolBinary(const QJsonObject& tags, const QString& key)
{
    QJsonValue value = tags.value(key);
    if (value.isArray()) // a list of binary values: the first stands for them
        value = value.toArray().first();
    const QString text = value.toString();
    if (!text.startsWith(QStringLiteral("base64:")))
        return text.toUtf8();
    return QByteArray::fromBase64(text.mid(7).toLatin1());
}

bool HasGroup(const QJsonObject& tags, const QString& group)
{
    const QString prefix = group + u':';
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(prefix))
            return true;
    return false;
}
