#pragma once
// Writing a picture as an enhanced metafile: a header, one record that
// stretches the picture's pixels over the whole frame, and the end record.

#include <QImage>

class QIODevice;

// Writes an EMF of the picture's size whose frame is measured on a 96 dots
// per inch reference device. 32-bit pictures are stored as 32-bit rows (the
// fourth byte set), every other depth as 24-bit rows. Throws EPictureError
// for an empty picture or a failed write.
void WriteEmf(const QImage& image, QIODevice& out);

// The reference device the writer measures its frame on: pixels and micrometres.
inline constexpr int kEmfDeviceWidth = 1920;
inline constexpr int kEmfDeviceHeight = 1080;
inline constexpr int kEmfDeviceWidthMicrometers = 508000;  // 1920 pixels at 96 per inch
inline constexpr int kEmfDeviceHeightMicrometers = 285750; // 1080 pixels at 96 per inch
