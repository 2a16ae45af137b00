#pragma once
// Photos by file name, as a window or a batch without windows handles them:
// a file read into an upright bitmap together with its metadata, and a
// bitmap written with the metadata it should carry.

#include "MarkRecord.h"
#include "PhotoMetadata.h"
#include "saving_claim.h"
#include "picture/formats/JpegWriter.h"
#include "picture/model/Bitmap.h"

#include <QString>
#include <cstdint>
#include <memory>

struct TPhoto {
    std::unique_ptr<TBitmap> bitmap; // upright, as its orientation tag asks
    TPhotoMetadata metadata;         // the file's EXIF, IPTC, XMP and profile
};

// How the picture read becomes a bitmap: by the rules of LoadBitmapFromFile
// (the transparent colour that a PNG or GIF names is kept), or by those of
// GraphicToBitmap with drawing, as the main window's view holds it.
enum class TBitmapRules : std::uint8_t { LoadBitmapFromFile, GraphicToBitmap };

// Reads the file (once) into a bitmap, by the reader its extension selects,
// and turns it upright by its orientation tag. Throws as LoadBitmapFromFile
// does when the picture cannot be read; metadata that cannot be read is
// simply absent.
[[nodiscard]] TPhoto LoadPhoto(const QString& fileName, TBitmapRules rules = TBitmapRules::LoadBitmapFromFile);
// The same from the file's bytes, read already; the name selects the reader.
[[nodiscard]] TPhoto LoadPhoto(const QString& fileName, const QByteArray& bytes,
                               TBitmapRules rules = TBitmapRules::LoadBitmapFromFile);

// Writes the picture as SaveGraphicByExtension does, and with it the
// metadata prepared for the copy (see TPhotoMetadata::ForCopy) where the
// format carries metadata: JPEG, PNG and JPEG 2000. Returns the name
// written. Metadata that the encoder cannot take is left out and the
// picture is written without it; the save fails only as it would without
// metadata.
QString SavePhoto(const TGraphic& picture, const TPhotoMetadata& metadata, const QString& fileName,
                  const QString& defaultExt);

// Writes a copy of the picture under the first free name of the series
// (WriteNumberedFile: never over another file, and whole or not at all), in
// the format that the series' extension names, which must be a writable
// one. It carries the metadata as SavePhoto writes it, and where the format
// carries metadata the record of where it came from in its XMP, with no
// other metadata too. Returns the name written.
QString SavePhotoCopy(const TGraphic& picture, const TPhotoMetadata& metadata, const TNumberedNames& names,
                      const TMarkRecord& record);

// How a copy is coded where its format has a choice: the quality of JPEG
// and JPEG 2000 (1 to 100, the IJG scale), and JPEG's colour sampling.
struct TEncoderSettings {
    int quality = 90;
    TChromaSubsampling subsampling = TChromaSubsampling::Half;
    friend bool operator==(const TEncoderSettings&, const TEncoderSettings&) = default;
};

// The same, coded as asked.
QString SavePhotoCopy(const TGraphic& picture, const TPhotoMetadata& metadata, const TNumberedNames& names,
                      const TMarkRecord& record, const TEncoderSettings& encoder);
