#pragma once
// New files under numbered names, "photo[1].jpg", "photo[2].jpg", ...: the
// copies that "Save", the window's batch and the command line write beside
// a file. The whole file is written to a temporary file in the folder first,
// and only then linked into the first name of the series that is still free
// (linking fails when the name exists, and the next number is tried). So no
// name is ever replaced, two writers (threads or programs) never take the
// same name, and nothing named like a copy is ever seen empty or half
// written; a program killed while writing leaves at most a hidden temporary
// file, and on the file systems that have unnamed temporary files, nothing.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QIODevice;

// A series of numbered names beside a file, or as a name pattern forms them.
struct TNumberedNames {
    QString stem;     // the file's name up to its extension, folder included
    QString ext;      // the extension with its dot, as written; may be empty
    qint64 first = 1; // the number tried first; 0 is the name without a number
    // Of a pattern that places the number itself ("{name}-{n}"): the text
    // between the number and the extension; the number stands bare there.
    std::optional<QString> afterNumber = std::nullopt;
};

// "stem[n]ext": the one rule by which every numbered name is formed.
[[nodiscard]] QString NumberedName(const QString& stem, qint64 n, const QString& ext);

// The series' name of number n: "stem[n]ext" by the rule above, "stem" n
// "afterNumber" "ext" where the series places the number itself, and for 0
// of a series without a place of its own, "stem ext" with no number at all.
[[nodiscard]] QString SeriesName(const TNumberedNames& names, qint64 n);

// The numbered names of copies of fileName with the extension ext.
[[nodiscard]] TNumberedNames NumberedNamesBeside(const QString& fileName, const QString& ext);

// Whether anything at all holds the name: a file, a folder, or a link, a
// dangling one too (none of them can be written over).
[[nodiscard]] bool NameTaken(const QString& fileName);

// The first number of the series, from its first on, whose name nothing
// holds now. A later write may find it taken and go on from there.
[[nodiscard]] qint64 FirstFreeNumber(const TNumberedNames& names);

// How the complete temporary file reaches its name without replacing any.
enum class TClaimMethod : std::uint8_t {
    Best,          // the first of the ones below that the folder's file system has
    Unnamed,       // an unnamed file in the folder (O_TMPFILE), linked in through /proc
    HiddenLinked,  // a hidden temporary file, linked in, then removed
    HiddenRenamed, // a hidden temporary file, renamed in unless the name exists
    Copied,        // the name created exclusively and the temporary file copied into it;
                   // the only way where a file systems allows neither of the others
};

// Lets write fill a temporary file in the series' folder and then places
// the complete file under the first free name of the series, from its first
// number on; returns that name. A file that cannot be created, written or
// placed raises EFOpenError "Cannot create file "%s". %s" with the name and
// the system's reason; an exception from write passes on unchanged. Either
// way nothing is left behind.
QString WriteNumberedFile(const TNumberedNames& names, const std::function<void(QIODevice&)>& write,
                          TClaimMethod method = TClaimMethod::Best);
