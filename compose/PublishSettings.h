#pragma once
// The settings by which marked copies are published: where they go, under
// which names, at what size, in which format and coding, and with how much
// of the photo's metadata. One set serves "Save", the window's batch and
// the command line. Widget-free.

#include "picture/formats/JpegWriter.h"
#include "picture/io/MetadataPolicy.h"
#include "picture/io/NamePattern.h"
#include "picture/io/photo.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

// The size of a copy.
enum class TCopySize : std::uint8_t {
    Full,      // the picture's own
    LongSide,  // the longer side sidePixels long
    ShortSide, // the shorter side sidePixels long
    Share,     // sharePercent of the picture's sides
};

// The size's name in the settings file and in presets: "full",
// "long-side", "short-side" or "scale"; and the size of a name.
[[nodiscard]] QString CopySizeName(TCopySize size);
[[nodiscard]] std::optional<TCopySize> CopySizeFromName(QStringView name);

struct TPublishSettings {
    QString folder; // empty: beside the original; else this folder
    QString namePattern = kDefaultNamePattern;
    TCopySize size = TCopySize::Full;
    int sidePixels = 2048;     // of LongSide and ShortSide
    double sharePercent = 100; // of Share, above 0 and up to 100
    // The copy's format by an extension without its dot ("jpg", "png");
    // empty: the original's where the program writes it with its metadata,
    // else PNG.
    QString format;
    // The coding asked for; where neither is, a JPEG copy of a JPEG at full
    // size keeps the photo's own blocks outside the mark.
    std::optional<int> quality; // JPEG and JPEG 2000, 1 to 100; 90 when not asked
    std::optional<TChromaSubsampling> subsampling; // JPEG; 4:2:0 when not asked
    TMetadataPolicy metadata = kDefaultMetadataPolicy;
    friend bool operator==(const TPublishSettings&, const TPublishSettings&) = default;
};

// What is wrong with the settings, as the user reads it; empty when nothing.
[[nodiscard]] QString PublishSettingsError(const TPublishSettings& settings);

// The writer's extension (without the dot) of a format named by any of its
// extensions in any case ("JPEG" gives "jpg"); empty when no writable format
// has that name.
[[nodiscard]] QString WritableFormatNamed(const QString& name);

// The size of the copy of a picture of the given size. A copy is never
// made larger than the picture, and never smaller than one pixel a side;
// the proportions stay.
[[nodiscard]] QSize PublishedSize(const TPublishSettings& settings, QSize picture);

// The copy's extension with its dot, in the case of the original's
// (".JPG" stays ".JPG"; a "png" format for "SCAN.TIF" gives ".PNG").
[[nodiscard]] QString PublishedExtension(const TPublishSettings& settings, const QString& fileName);

// The folder the copy of fileName goes into: the original's own, or the
// settings' folder with the subfolder (relative, may be empty) below it; a
// settings' folder without a full path lies below the original's folder.
[[nodiscard]] QString PublishedFolder(const TPublishSettings& settings, const QString& fileName,
                                      const QString& subfolder);

// The names the copy of fileName is claimed under; taken is the day the
// photo was taken, for {date}.
[[nodiscard]] TNumberedNames PublishedNames(const TPublishSettings& settings, const QString& fileName,
                                            const QString& subfolder, const QDate& taken);

// The same with the copy's extension (with its dot) given.
[[nodiscard]] TNumberedNames PublishedNames(const TPublishSettings& settings, const QString& fileName,
                                            const QString& subfolder, const QDate& taken, const QString& copyExt);

// The picture at the size the settings ask, resized with the Lanczos-3
// kernel (the picture itself when that is its own size).
[[nodiscard]] QImage PublishedPicture(QImage picture, const TPublishSettings& settings);

// Makes the folder, and those above it, where it is missing; throws
// EPictureError when it cannot.
void MakeCopiesFolder(const QString& folder);

// The coding the settings ask for, with the defaults where they ask none.
[[nodiscard]] TEncoderSettings EncoderSettingsOf(const TPublishSettings& settings);

// Whether a copy of fileName may keep its JPEG photo's own blocks: a JPEG
// copy of a JPEG, at full size, with no coding asked for.
[[nodiscard]] bool MayKeepJpegBlocks(const TPublishSettings& settings, const QString& fileName);

// The size setting as the user reads it: "full size", "2048 px on the longer
// side", "2048 px on the shorter side", "50 % of the size".
[[nodiscard]] QString CopySizeText(const TPublishSettings& settings);
