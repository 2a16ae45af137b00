/*
 * Builds a flat table of picture kinds, with one entry for each extension of each format in the
 * format table, and answers the file mask and the graphic factory from it. PictureRegistry fills
 * the table on first use through a function-local static. Entries keep the order of
 * PictureFormats, and every later call shares the same vector.
 */
#include "Registry.h"

#include "FormatTable.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

namespace {
std::vector<GraphicKind> BuildRegistry()
{
    std::vector<GraphicKind> kinds;
    for (const PictureFormat& format : PictureFormats())
        for (const QString& ext : format.extensions)
            kinds.push_back({ext, format.description, format.create});
    return kinds;
}
} // namespace

const std::vector<GraphicKind>& PictureRegistry()
{
    static const std::vector<GraphicKind> registry = BuildRegistry();
    return registry;
}

QString RegistryFileMask()
{
    QStringList parts;
    for (const GraphicKind& kind : PictureRegistry())
        if (!kind.extension.isEmpty())
            parts << QStringLiteral("*.") + kind.extension;
    return parts.join(u';');
}

std::unique_ptr<TGraphic> CreateGraphicForFile(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).mid(1);
    for (const GraphicKind& kind : PictureRegistry()) {
        // An empty extension never matches, not even an entry whose own extension is empty. Case
        // is ignored, and the first matching entry in registration order wins.
        if (ext.isEmpty() || kind.extension.compare(ext, Qt::CaseInsensitive) != 0)
            continue;
        if (kind.create)
            return kind.create();
        throw EInvalidGraphic(QStringLiteral("No reader for %1 (.%2) files").arg(kind.description, ext));
    }
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
}
