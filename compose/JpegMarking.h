#pragma once
// Marks laid on a JPEG photo in its own blocks: the copy keeps every 8x8
// block that no mark touches as the photo has it, coefficient for
// coefficient, and codes again only the blocks under the marks, with the
// photo's own tables and sampling (picture/formats/JpegBlocks.h). The photo
// is not turned: the marks are turned to how the file stores its pixels,
// and the copy keeps the file's orientation tag. The pixels under the marks
// come out as a full decode, composition and encode gives them, give or
// take the rounding of one more generation of JPEG coding.

#include "Compositor.h"
#include "picture/formats/JpegBlocks.h"
#include "picture/io/MarkRecord.h"
#include "picture/io/PhotoMetadata.h"
#include "picture/io/saving_claim.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

// One mark laid at full size on the upright picture, as ComposedPicture lays it.
struct TLaidMark {
    TMarkSettings mark;
    TRect target; // upright picture pixels; may reach beyond the picture
    TRect clip;   // only the part of the mark within it is laid
};

// A copy written in the photo's blocks.
struct TBlockCopyWritten {
    QString name;
    std::int64_t blocksCoded = 0; // of every component
    std::int64_t blocksInPicture = 0;
};

// Whether a copy of fileName under copyExtension is a JPEG made from a
// JPEG: what may keep its blocks. By the table of formats: the extension of
// the file reads as JPEG and the copy's writes JPEG.
[[nodiscard]] bool JpegToJpeg(const QString& fileName, const QString& copyExtension);

// Lays the marks, in their order, on the JPEG photo whose file's bytes are
// given, in its blocks, and writes the copy under the first free name of the
// series (WriteNumberedFile). metadata is what the copy is to carry of the
// photo's (all of it, or only its profile); it is prepared for a copy whose
// pixels stay as stored (TPhotoMetadata::ForStoredCopy), with the record in
// its XMP. Throws EFOpenError when the copy cannot be written; a photo that
// cannot be marked in its blocks writes nothing and gives the reason.
[[nodiscard]] std::variant<TBlockCopyWritten, TJpegBlocksRefusal>
WriteJpegCopyInBlocks(const QByteArray& bytes, const TPhotoMetadata& metadata, const std::vector<TLaidMark>& marks,
                      const TNumberedNames& names, const TMarkRecord& record,
                      TEntropyData entropy = TEntropyData::CopiedWherePossible);

// Why a JPEG's copy was decoded and encoded whole, as the user reads it
// after "re-encoded in full: ".
[[nodiscard]] QString WhyInFull(TJpegBlocksRefusal refusal);
