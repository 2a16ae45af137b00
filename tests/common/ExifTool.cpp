/*
 * Runs exiftool on one file and turns its JSON into a flat object of "Group:Tag" keys. At each
 * step where the read falls short, it fails the running test and returns an empty object.
 * ExifToolBinary and HasGroup then query that object: the first gets a binary tag's bytes, the
 * second looks for any key of a group.
 */
#include "ExifTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

QJsonObject ExifToolTags(const QString& fileName)
{
    QProcess exiftool;
    // -G1 keys tags by family-1 group, -a keeps duplicates, -n leaves values unconverted, and
    // -binary puts binary data in the output; System and File tags are excluded.
    exiftool.start(QStringLiteral("exiftool"),
                   {QStringLiteral("-json"), QStringLiteral("-binary"), QStringLiteral("-G1"), QStringLiteral("-a"),
                    QStringLiteral("-n"), QStringLiteral("-all:all"), QStringLiteral("-ICC_Profile"),
                    QStringLiteral("-x"), QStringLiteral("System:all"), QStringLiteral("-x"),
                    QStringLiteral("File:all"), fileName});
    const std::string name = fileName.toStdString();
    if (!exiftool.waitForFinished(60000) || exiftool.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "exiftool did not run on " << name << ": " << exiftool.errorString().toStdString();
        return {};
    }
    if (exiftool.exitCode() != 0) {
        ADD_FAILURE() << "exiftool failed on " << name << " with exit code " << exiftool.exitCode() << ": "
                      << exiftool.readAllStandardError().toStdString();
        return {};
    }
    // One file was named, so exactly one object is expected; output that does not parse gives an
    // empty array and fails here.
    const QJsonArray files = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array();
    if (files.size() != 1) {
        ADD_FAILURE() << "exiftool gave " << files.size() << " results for " << name;
        return {};
    }
    QJsonObject tags = files.first().toObject();
    if (tags.contains(u"ExifTool:Error")) {
        ADD_FAILURE() << "exiftool reports for " << name << ": "
                      << tags.value(u"ExifTool:Error").toString().toStdString();
        return {};
    }
    // Its own remarks about the file are not the file's tags.
    tags.remove(QStringLiteral("SourceFile"));
    // keys() hands back a list made before the loop, so removing entries from tags while walking
    // it does not disturb the walk.
    for (const QString& key : tags.keys())
        if (key.startsWith(QStringLiteral("ExifTool:")))
            tags.remove(key);
    if (!tags.contains(u"Composite:ImageSize")) {
        ADD_FAILURE() << "exiftool does not read " << name << " as a picture";
        return {};
    }
    return tags;
}

QByteArray ExifToolBinary(const QJsonObject& tags, const QString& key)
{
    QJsonValue value = tags.value(key);
    if (value.isArray()) // a list of binary values: the first stands for them
        value = value.toArray().first();
    const QString text = value.toString();
    if (!text.startsWith(QStringLiteral("base64:")))
        return text.toUtf8();
    // mid(7) drops the seven characters of "base64:". A missing key gives an empty string, and so
    // empty bytes.
    return QByteArray::fromBase64(text.mid(7).toLatin1());
}

bool HasGroup(const QJsonObject& tags, const QString& group)
{
    // The colon keeps group "XMP" from matching keys such as "XMP-dc:Rights".
    const QString prefix = group + u':';
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().startsWith(prefix))
            return true;
    return false;
}
