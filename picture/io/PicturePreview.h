#pragma once
// A small picture of a file for an open dialog's preview, made only where
// that is cheap: JPEG files through libjpeg-turbo's reduced decode,
// metafiles played straight into the small picture, and other pictures
// decoded whole only when their header declares a small picture. Made on
// any thread: it keeps no state and touches no window.

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

struct PicturePreview {
    QImage image;      // fits side x side, the picture laid on white, upright
    QSize pictureSize; // the picture's own size, upright
};

// Files larger than this are not read for a preview.
inline constexpr std::int64_t kPreviewFileBytes = 64LL << 20;
// Pictures that can only be decoded whole are previewed up to this size.
inline constexpr std::int64_t kPreviewWholePixels = 16'000'000;

// The preview of the file, or nothing when the file cannot be read, is not
// a picture, or cannot be previewed cheaply.
[[nodiscard]] std::optional<PicturePreview> ReadPicturePreview(const QString& fileName, int side);
