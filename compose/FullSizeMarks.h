#pragma once
// What the picture on show is, for a copy that keeps a JPEG photo's own
// blocks: the loaded file's picture with nothing on it but full-size applies
// of the mark, and which marks, in their order. Each step is tied to the
// pixels it gave by QImage::cacheKey(), which changes with every change to
// the pixels and with every other picture: anything else that reaches the
// picture (a resize, a turn, an apply from the screen, a paste, a capture,
// an undo) leaves pixels of another key, and the marks then stand for
// nothing. The file is tied by its size and time of change, so that a file
// written over since it was loaded is not marked in its blocks either.
// Widget-free; the main window keeps one.

#include "JpegMarking.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class TFullSizeMarks {
public:
    // The file's picture is on show as loaded: no marks on it yet.
    void Loaded(const QString& fileName, const QImage& picture);
    // A mark was applied at full size to the pixels of cache key before,
    // which gave after. When before is the picture the marks stand for, the
    // mark is added; otherwise the picture is something else and the marks
    // are forgotten.
    void Applied(qint64 before, const TLaidMark& mark, const QImage& after);
    // Nothing is known of the picture on show any more.
    void Forget();

    // The marks, in their order, when shown is the loaded file's picture
    // with them applied and nothing else, and the file is still as it was
    // loaded; nothing otherwise (and when no mark was applied).
    [[nodiscard]] std::optional<std::vector<TLaidMark>> OnlyMarksOn(const QImage& shown,
                                                                    const QString& fileName) const;

private:
    QString file_;
    qint64 fileSize_ = -1;
    QDateTime fileChanged_;
    qint64 pixelsKey_ = 0; // the picture the marks stand for; 0: none
    std::vector<TLaidMark> marks_;
};
