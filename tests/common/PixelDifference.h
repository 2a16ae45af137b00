#pragma once
// How far two pictures of one size are apart.

#include <QImage>
#include <QPoint>

// The largest difference of one colour channel between two pictures, both
// taken as 32-bit RGB, and where it is when asked; 256 when their sizes
// differ.
[[nodiscard]] int WorstChannelDifference(const QImage& a, const QImage& b, QPoint* where = nullptr);
