#pragma once
// TPictureFile: the picture holder that the program loads into by file name,
// a TPicture that also reads a file with the reader that the table of formats
// names for its extension.

#include "picture/model/Picture.h"

#include <QString>

class TPictureFile : public TPicture {
public:
    // Reads the file and holds the result; the holder is unchanged on failure.
    void LoadFromFile(const QString& fileName);
};
