/*
 * Turns publish settings into what a copy needs: its size, extension, folder, series of names,
 * resized pixels and encoder settings, and checks the settings for errors the user can read. The
 * functions keep no state and build on each other: PublishedNames uses PublishedFolder and
 * PublishedExtension, and PublishedExtension falls back on MarkedCopyExtension when no writable
 * format is named. MayKeepJpegBlocks combines the size, the coding and the extension to decide
 * whether a JPEG copy can skip re-encoding.
 */
#include "PublishSettings.h"

#include "JpegMarking.h"
#include "MarkedCopy.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/saving_names.h"
#include "picture/model/FileIO.h"
#include "picture/model/Error.h"
#include "picture/model/SizeLimits.h"
#include "picture/raster/Resample.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// Used by EncoderSettingsOf when the settings ask for no quality.
constexpr int kDefaultQuality = 90;

// Rounds to the nearest pixel but never below one: side 3 at factor 0.1 gives lround(0.3) = 0,
// raised to 1.
[[nodiscard]] int Scaled(int side, double factor)
{
    return std::max(1, static_cast<int>(std::lround(side * factor)));
}
} // namespace

QString WritableFormatNamed(const QString& name)
{
    // An empty name returns empty before the table is searched, so an empty format means that no
    // format was asked for.
    if (name.isEmpty())
        return {};
    // The first format in the table that has a writer and lists the name among its extensions
    // wins.
    for (const PictureFormat& format : PictureFormats())
        if (format.writer && format.extensions.contains(name, Qt::CaseInsensitive))
            return format.writer->extension;
    return {};
}

QString PublishSettingsError(const TPublishSettings& settings)
{
    // Checks run in order and only the first error is reported; the side is checked only for the
    // two side sizes, and the share only for Share.
    if (QString error = NamePatternError(settings.namePattern); !error.isEmpty())
        return error;
    if (!settings.format.isEmpty() && WritableFormatNamed(settings.format).isEmpty())
        return QStringLiteral("This program does not write %1 files; it writes %2.")
            .arg(settings.format, WritableExtensionsText());
    if (settings.quality && (*settings.quality < 1 || *settings.quality > 100))
        return QStringLiteral("The quality %1 is not one from 1 to 100.").arg(*settings.quality);
    if ((settings.size == TCopySize::LongSide || settings.size == TCopySize::ShortSide) &&
        (settings.sidePixels < 1 || settings.sidePixels > kMaxPictureSide))
        return QStringLiteral("The side of %1 pixels is not one from 1 to %2.").arg(settings.sidePixels).arg(kMaxPictureSide);
    // Written as a negated range so that a NaN share also fails.
    if (settings.size == TCopySize::Share && !(settings.sharePercent > 0 && settings.sharePercent <= 100))
        return QStringLiteral("The share of %1 % is not one above 0 and up to 100.").arg(settings.sharePercent);
    return {};
}

QSize PublishedSize(const TPublishSettings& settings, QSize picture)
{
    if (picture.isEmpty())
        return picture;
    const int longer = std::max(picture.width(), picture.height());
    const int shorter = std::min(picture.width(), picture.height());
    double factor = 1;
    switch (settings.size) {
    case TCopySize::Full: return picture;
    case TCopySize::LongSide: factor = static_cast<double>(settings.sidePixels) / longer; break;
    case TCopySize::ShortSide: factor = static_cast<double>(settings.sidePixels) / shorter; break;
    case TCopySize::Share: factor = settings.sharePercent / 100; break;
    }
    // A factor of 1 or more would enlarge the copy, so the picture keeps its own size: 1000×800
    // with LongSide 2048 gives a factor of 2.048 and stays 1000×800.
    if (!(factor < 1))
        return picture;
    // The side that was asked for is exactly as asked; the other follows.
    const bool widthAsked = (settings.size == TCopySize::LongSide) == (picture.width() >= picture.height());
    if (settings.size != TCopySize::Share && widthAsked)
        return {settings.sidePixels, Scaled(picture.height(), factor)};
    if (settings.size != TCopySize::Share)
        return {Scaled(picture.width(), factor), settings.sidePixels};
    return {Scaled(picture.width(), factor), Scaled(picture.height(), factor)};
}

QString PublishedExtension(const TPublishSettings& settings, const QString& fileName)
{
    // An empty or unwritable format gives an empty writer, and the copy then takes the marked
    // copy's usual extension.
    const QString writer = WritableFormatNamed(settings.format);
    if (writer.isEmpty())
        return MarkedCopyExtension(fileName);
    return ExtensionInTheCaseOf(QLatin1Char('.') + writer, ExtractFileExt(fileName));
}

QString PublishedFolder(const TPublishSettings& settings, const QString& fileName, const QString& subfolder)
{
    if (settings.folder.isEmpty())
        return QFileInfo(fileName).path();
    // A folder without a full path (the web preset's "web") lies below the
    // original's own folder.
    const QString folder = QDir::isRelativePath(settings.folder)
                               ? QFileInfo(fileName).path() + u'/' + settings.folder
                               : settings.folder;
    // cleanPath collapses doubled slashes and ".." parts.
    return QDir::cleanPath(subfolder.isEmpty() ? folder : folder + u'/' + subfolder);
}

TNumberedNames PublishedNames(const TPublishSettings& settings, const QString& fileName, const QString& subfolder,
                              const QDate& taken)
{
    return PublishedNames(settings, fileName, subfolder, taken, PublishedExtension(settings, fileName));
}

TNumberedNames PublishedNames(const TPublishSettings& settings, const QString& fileName, const QString& subfolder,
                              const QDate& taken, const QString& copyExt)
{
    const QFileInfo file(fileName);
    const QString ext = ExtractFileExt(file.fileName());
    // "IMG_1.JPG" gives the base "IMG_1" and the extension "JPG", without its dot, for the
    // pattern's fields.
    const TNameFields fields{file.fileName().left(file.fileName().size() - ext.size()), ext.mid(1), taken};
    return NamesByPattern(settings.namePattern, PublishedFolder(settings, fileName, subfolder), fields, copyExt);
}

QImage PublishedPicture(QImage picture, const TPublishSettings& settings)
{
    const QSize size = PublishedSize(settings, picture.size());
    // Returning early skips both the format conversion and the resampling.
    if (size == picture.size())
        return picture;
    // BGR888 and 32-bit pictures go to the resampler as they are; others become ARGB32 when they
    // have alpha, else RGB32.
    const bool resamplable = picture.format() == QImage::Format_BGR888 || picture.depth() == 32;
    if (!resamplable)
        picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return KernelResampled(picture, size.width(), size.height(), TResampleFilter::Lanczos3);
}

void MakeCopiesFolder(const QString& folder)
{
    // An existing folder costs nothing; mkpath also makes any missing parents.
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw EPictureError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
}

TEncoderSettings EncoderSettingsOf(const TPublishSettings& settings)
{
    return {settings.quality.value_or(kDefaultQuality), settings.subsampling.value_or(TChromaSubsampling::Half)};
}

bool MayKeepJpegBlocks(const TPublishSettings& settings, const QString& fileName)
{
    // A resized copy, or any quality or subsampling that is asked for, means decoding and encoding
    // again, so each of these rules out keeping the blocks.
    return settings.size == TCopySize::Full && !settings.quality && !settings.subsampling &&
           JpegToJpeg(fileName, PublishedExtension(settings, fileName));
}

QString CopySizeText(const TPublishSettings& settings)
{
    switch (settings.size) {
    case TCopySize::Full: return QStringLiteral("full size");
    case TCopySize::LongSide: return QStringLiteral("%1 px on the longer side").arg(settings.sidePixels);
    case TCopySize::ShortSide: return QStringLiteral("%1 px on the shorter side").arg(settings.sidePixels);
    case TCopySize::Share: return QStringLiteral("%1 % of the size").arg(settings.sharePercent);
    }
    // Reached only by a value outside the enum.
    return {};
}

QString CopySizeName(TCopySize size)
{
    switch (size) {
    case TCopySize::Full: return QStringLiteral("full");
    case TCopySize::LongSide: return QStringLiteral("long-side");
    case TCopySize::ShortSide: return QStringLiteral("short-side");
    case TCopySize::Share: return QStringLiteral("scale");
    }
    return {};
}

std::optional<TCopySize> CopySizeFromName(QStringView name)
{
    // The match is exact and case-sensitive against CopySizeName, so Share is found only by
    // "scale".
    for (const TCopySize size : {TCopySize::Full, TCopySize::LongSide, TCopySize::ShortSide, TCopySize::Share})
        if (name == CopySizeName(size))
            return size;
    return std::nullopt;
}
