#pragma once
// Helpers for the saving tests: pictures to save, a small file system of its own, and
// independent decoders to read the written files back.

#include "common/TestSupport.h"
#include "picture/model/Bitmap.h"
#include "picture/model/Error.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A bitmap holding the image (its pixel format follows the image's layout).
[[nodiscard]] std::unique_ptr<TBitmap> BitmapOf(const QImage& image);

// Pixels that do not compress: every byte from a fixed pseudo-random sequence.
[[nodiscard]] QImage NoiseImage(int width, int height);

// An 8-bit palette image of the given colours, in stripes.
[[nodiscard]] QImage PaletteStripes(int width, int height, const QList<QRgb>& colors);

// A 32-bit picture that uses exactly the given colours, in blocks.
[[nodiscard]] QImage ColorBlocks(int width, int height, const QList<QRgb>& colors);

// Decodes a file with Qt's own image readers; null when they cannot.
[[nodiscard]] QImage ReadWithQt(const QString& fileName, QByteArray* format = nullptr);

// Decodes a JPEG 2000 file with OpenJPEG's opj_decompress tool (through a
// PNG file that Qt then reads); null when it cannot.
[[nodiscard]] QImage ReadWithOpjDecompress(const QString& fileName);

// Decodes a file with ImageMagick's convert (through a PNG file that Qt then
// reads), choosing the format by the file's extension; null when it cannot.
[[nodiscard]] QImage ReadWithImageMagick(const QString& fileName);

// The largest difference of any channel between two pictures of one size,
// and the mean absolute difference over all channels.
struct PixelDifference {
    int largest = 0;
    double mean = 0;
};
[[nodiscard]] PixelDifference ComparePixels(const QImage& a, const QImage& b);

// The file names in a folder (hidden ones too), sorted.
[[nodiscard]] QStringList FilesIn(const QString& folder);

// Lowers the size of the largest file this process may write, with SIGXFSZ
// ignored, for as long as the object lives: a write past the limit then
// fails with EFBIG as a write to a full disk fails with ENOSPC. Needs no
// privilege.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

    [[nodiscard]] bool Holds() const { return holds_; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
    bool holds_ = false;
};

// Makes file modes bind the calling thread even when it runs as root: the
// capabilities that override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER) leave the thread's effective set for as long as the object
// lives. Does nothing for a user who has none of them.
class FileModesBind {
public:
    FileModesBind();
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;
    ~FileModesBind();

    [[nodiscard]] bool Holds() const { return holds_; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
    bool holds_ = false;
};
