#pragma once
// The picture holders that the program loads into by file name: a TPicture
// that also reads a file, by its Unicode name, with the reader that the table
// of formats names for its extension.

#include "picture/model/Picture.h"

#include <QString>

class TTntPicture : public TPicture {
public:
    // Reads the file and holds the result; the holder is unchanged on failure.
    void LoadFromFile(const QString& fileName);
};

class TTNTPicture : public TTntPicture {};
