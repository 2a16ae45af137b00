/*
 * Works out the names a picture is saved under. It checks a name's lower-cased extension against
 * the writers, swaps an extension, or matches one to another name's capitals, and finds a numbered
 * free name when the plain one is taken.
 */
#include "saving_names.h"

#include "saving.h"
#include "saving_claim.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/FileIO.h"

QString WritableExtension(const QString& fileName)
{
    const QString ext = ExtractFileExt(fileName).toLower();
    // ExtractFileExt keeps the dot, so a lone "." names no writer; mid(1) drops the dot for the
    // writer lookup.
    if (ext.size() < 2)
        return {};
    return WriterForExtension(QStringView(ext).mid(1)) ? ext : QString();
}

QString ReplaceExtension(const QString& fileName, const QString& ext)
{
    // The removed extension includes its dot, so ext brings its own: "a.tif" with ".png" gives
    // "a.png".
    return fileName.left(fileName.size() - ExtractFileExt(fileName).size()) + ext;
}

QString ExtensionInTheCaseOf(const QString& ext, const QString& original)
{
    if (ext.compare(original, Qt::CaseInsensitive) == 0)
        return original;
    // Mixed case such as ".Tif" is not capitals, and neither is ".123", which equals its lower
    // case.
    const bool capitals = original.toUpper() == original && original.toLower() != original;
    return capitals ? ext.toUpper() : ext;
}

QString NumberedFileName(const QString& fileName)
{
    // Anything already there, a folder too, makes a name taken: a folder
    // cannot be written over, so "Save" must look further.
    if (!NameTaken(fileName))
        return fileName;
    const TNumberedNames names = NumberedNamesBeside(fileName, ExtractFileExt(fileName));
    return NumberedName(names.stem, FirstFreeNumber(names), names.ext);
}
