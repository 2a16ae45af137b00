#pragma once
// One file of a batch: the photo read upright with its metadata, the mark
// laid at its placement at the photo's full size, and the copy written, by
// the publish settings, beside the original or into their folder, under the
// first free name of its series, which it claims only when
// the whole copy is written (see picture/io/saving_claim.h). The original is
// never written, and neither is any other file. Widget-free and safe on
// worker threads, and beside other programs writing into the same folder.

#include "Compositor.h"
#include "Placement.h"
#include "PublishSettings.h"

#include <QString>

#include <cstdint>
#include <optional>

struct TMarkJob {
    TMarkSettings mark;
    TPlacement placement;
    // Where the copy goes, under which name, at what size, in which format
    // and with how much of the photo's metadata.
    TPublishSettings publish;
    // Whether files marked before are marked again: the copies that this
    // program marked (by the record in their XMP), and the files that have
    // such a copy beside them. Else they are passed over.
    bool markAgain = false;
    // Whether a JPEG's copy is decoded and encoded whole even where it could
    // keep its blocks (see JpegMarking.h).
    bool reencode = false;
};

// How a copy was made: a JPEG's in the photo's own blocks, every other
// copy (and a JPEG's that could not keep its blocks) decoded and encoded in
// full.
enum class TCopyCoding : std::uint8_t { InBlocks, InFull };

struct TMarkedCopy {
    QString name;
    TCopyCoding coding = TCopyCoding::InFull;
    double shareCoded = 1; // of the picture's blocks, coded again (0 to 1)
    QString whyInFull;     // of a JPEG's copy made in full, why; empty otherwise
    bool markCut = false;  // the picture's edge cut the mark
};

// The extension, with its dot, of a marked copy of fileName: the file's own
// when the program writes that format with its metadata (".JPG" stays
// ".JPG"), the extension of that format when the file names it otherwise
// (".jpeg" gives ".jpg"), else ".png", which carries the copy's record too
// (a bitmap, a GIF, a Targa or a TIFF). Written in capitals when the file's
// extension is.
[[nodiscard]] QString MarkedCopyExtension(const QString& fileName);

// Whether the file has a copy that this program marked from it beside it,
// among its numbered names ("name[1].ext", "name[2].ext", ... while they are
// taken), by the copies' records.
[[nodiscard]] bool HasMarkedCopyBeside(const QString& fileName);
// The same among the names of a series, from its first while they are
// taken, for the file named source (without its folder).
[[nodiscard]] bool HasMarkedCopyAmong(const TNumberedNames& names, const QString& source);

// Marks the file and writes the copy, "name[1].ext" or the first free
// number after it, and says what it wrote: a JPEG that becomes a JPEG in
// its own blocks unless the job says otherwise or the photo does not allow
// it (then in full, and why); nothing when the file was
// marked before (it is a copy that this program marked, or has one beside
// it) and the job does not mark such files again. A text mark's fields are
// filled from this file (TextMarkSource.h). Throws EPictureError with the reason when the file cannot be read,
// when the placement puts the mark beside the picture, or when the copy
// cannot be written; nothing of a copy is left behind then.
// The copy goes where the job's publish settings say: beside the file, or
// into their folder with subfolder (relative) below it, which is made when
// it is missing; at the size they ask, resized after marking with the
// Lanczos-3 kernel, so that the mark keeps its share of the shorter side.
std::optional<TMarkedCopy> MakeMarkedCopy(const QString& fileName, const TMarkJob& job,
                                          const QString& subfolder = {});
// The same, the name written alone.
std::optional<QString> WriteMarkedCopy(const QString& fileName, const TMarkJob& job);
