#pragma once
// The files and folders named on the command line, as the program takes
// them: every file whose extension names a kind of picture that the program
// reads (the table of formats, in any case, ".jpeg" and ".tif" too), and each
// folder's such files; the rest is passed over and counted, so that the
// program can say what it left out. Nothing here touches a widget.

#include <QString>
#include <QStringList>

#include <cstdint>

// Whether a folder given is taken with its subfolders.
enum class TFolderScan : std::uint8_t { TopOnly, WithSubfolders };

struct TGivenFiles {
    // Full names, each once, in the order given; a folder's in natural name
    // order (NaturalOrder.h).
    QStringList pictures;
    // For each picture, the folder it lies in relative to the folder given
    // ("trip/day1"); empty for a folder's own pictures and files named.
    QStringList subfolders;
    // Files named that are not pictures the program reads, as given.
    QStringList notPictures;
    // Files in the folders that are not pictures the program reads (hidden
    // files and folders within are not counted).
    qsizetype passedOver = 0;
};

// Whether the name's extension names a kind of picture the program reads.
[[nodiscard]] bool IsReadablePictureName(const QString& fileName);

// With subfolders, hidden subfolders are left alone, and so is the folder
// leftOut (a full name) with everything below it: the copies' own folder.
[[nodiscard]] TGivenFiles PicturesOf(const QStringList& inputs, TFolderScan scan = TFolderScan::TopOnly,
                                     const QString& leftOut = {});
