#pragma once
// The rows of a picture as a PNG file stores them: samples in the PNG's
// order and depth, each row preceded by its filter type. Rows are made one
// at a time straight from the picture's pixels, so any band of rows can be
// made on any thread without a converted copy of the whole picture.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

class PngRows {
public:
    // Palette pictures (1 bit; 8 bits with at most 16 or 256 colours) keep
    // their indices at 1, 4 or 8 bits; 32-bit pictures with alpha whose
    // pixels are not all opaque become 8-bit RGBA; every other picture
    // becomes 8-bit RGB.
    explicit PngRows(QImage image);

    [[nodiscard]] const QImage& Image() const { return image_; }
    [[nodiscard]] int ColorType() const { return colorType_; }
    [[nodiscard]] int BitDepth() const { return bitDepth_; }
    [[nodiscard]] int Height() const { return image_.height(); }
    // Bytes of one row's samples, without the filter type byte.
    [[nodiscard]] std::size_t SampleBytes() const { return sampleBytes_; }
    // Bytes of a whole pixel, as the filters see it (1 for palette rows).
    [[nodiscard]] int BytesPerPixel() const { return bytesPerPixel_; }
    // Bytes of one stored row: the filter type and the filtered samples.
    [[nodiscard]] std::size_t StoredBytes() const { return sampleBytes_ + 1; }
    // True-colour rows are filtered adaptively, row by row; palette rows are
    // stored unfiltered, as filtering seldom helps them.
    [[nodiscard]] bool Adaptive() const { return colorType_ != 3; }

    // The samples of row y.
    void Samples(int y, std::uint8_t* out) const;
    // Rows [begin, end) as stored, one after another. Safe to call on
    // several threads at once.
    void Store(int begin, int end, std::uint8_t* out) const;

private:
    QImage image_;
    int colorType_ = 2; // PNG colour type: 2 true colour, 3 palette, 6 true colour with alpha
    int bitDepth_ = 8;
    int bytesPerPixel_ = 3;
    std::size_t sampleBytes_ = 0;
};

// One row filtered as libpng's adaptive filtering chooses: of None, Sub, Up,
// Average and Paeth, the one whose output has the smallest sum of absolute
// values taken as signed bytes (the first of equals). prior is the row
// above, zeros for the first row. out receives the filter type and the
// filtered bytes; scratch is working space the function sizes itself.
void FilterRowAdaptive(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, int bytesPerPixel,
                       std::uint8_t* out, std::vector<std::uint8_t>& scratch);
