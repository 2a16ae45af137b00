#pragma once
// A JPEG file's blocks held whole as libjpeg reads them
// (jpeg_read_coefficients), some of them replaced, and the file written
// again from them (jpeg_write_coefficients). Every block is coded anew, with
// the file's own quantisation, sampling and colour space, its coding
// (Huffman or arithmetic; Huffman tables made for the picture where the
// file's are not the standard ones), its own sequence of scans and its
// restart interval; the blocks not replaced keep every coefficient.

#include "JpegBlockGrid.h"
#include "JpegHandles.h"
#include "JpegMarkers.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

class TJpegCoefficients {
public:
    // Reads the coefficients of every block of the file, within libjpeg
    // memory of memoryLimit bytes. Nothing when libjpeg fails, when it warns
    // about the picture data, or when the file has more scans than the
    // reader takes.
    [[nodiscard]] static std::unique_ptr<TJpegCoefficients> Read(const QByteArray& file, long memoryLimit);
    ~TJpegCoefficients();
    TJpegCoefficients(const TJpegCoefficients&) = delete;
    TJpegCoefficients& operator=(const TJpegCoefficients&) = delete;

    // The file's decompressor: its tables, sampling and colour space.
    [[nodiscard]] jpeg_decompress_struct& Source() { return reading_.cinfo; }
    [[nodiscard]] const TJpegGrid& Grid() const { return grid_; }

    // The blocks of the region's box, read into it or written from it.
    [[nodiscard]] bool Get(TBlockRegion& region);
    [[nodiscard]] bool Put(const TBlockRegion& region);

    // The file written from the blocks, with the marker segments after its
    // JFIF or Adobe header; nothing when libjpeg cannot write it (a coding
    // it was built without).
    [[nodiscard]] std::optional<QByteArray> Written(const std::vector<JpegMarker>& markers);

    struct Progress; // records the file's scans as they are read

private:
    TJpegCoefficients();

    // The file's bytes, which libjpeg reads from while the handle lives.
    QByteArray file_;
    TJpegReading reading_;
    std::unique_ptr<Progress> progress_;
    jvirt_barray_ptr* arrays_ = nullptr;
    TJpegGrid grid_;
};
