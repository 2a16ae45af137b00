/*
 * Loads a picture file into the holder through the graphic its file name selects.
 */
#include "PictureFile.h"

#include "picture/formats/Registry.h"

void TPictureFile::LoadFromFile(const QString& fileName)
{
    std::unique_ptr<TGraphic> graphic = CreateGraphicForFile(fileName);
    graphic->LoadFromFile(fileName);
    // Reached only once loading returns, so a load that throws leaves the holder unchanged.
    TakeGraphic(std::move(graphic));
}
