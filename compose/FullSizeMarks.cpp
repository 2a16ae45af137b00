/*
 * Keeps the record of full-size marks on the shown picture. Loaded starts the record from a file's
 * picture, and each Applied either extends it or clears it. OnlyMarksOn gives the marks back only
 * while the shown pixels and the file on disk still match what was recorded.
 */
#include "FullSizeMarks.h"

#include <QFileInfo>

void TFullSizeMarks::Loaded(const QString& fileName, const QImage& picture)
{
    Forget();
    const QFileInfo file(fileName);
    if (picture.isNull() || !file.isFile())
        return;
    file_ = fileName;
    fileSize_ = file.size();
    fileChanged_ = file.lastModified();
    pixelsKey_ = picture.cacheKey();
}

void TFullSizeMarks::Applied(qint64 before, const TLaidMark& mark, const QImage& after)
{
    // Any mismatch clears the whole record, so OnlyMarksOn gives nothing until the next Loaded.
    if (pixelsKey_ == 0 || before != pixelsKey_ || after.isNull() || after.cacheKey() == pixelsKey_) {
        Forget();
        return;
    }
    marks_.push_back(mark);
    pixelsKey_ = after.cacheKey();
}

void TFullSizeMarks::Forget()
{
    file_.clear();
    fileSize_ = -1;
    fileChanged_ = {};
    pixelsKey_ = 0;
    marks_.clear();
}

std::optional<std::vector<TLaidMark>> TFullSizeMarks::OnlyMarksOn(const QImage& shown, const QString& fileName) const
{
    if (pixelsKey_ == 0 || marks_.empty() || shown.cacheKey() != pixelsKey_ || fileName != file_)
        return std::nullopt;
    const QFileInfo file(fileName);
    if (!file.isFile() || file.size() != fileSize_ || file.lastModified() != fileChanged_)
        return std::nullopt;
    return marks_;
}
