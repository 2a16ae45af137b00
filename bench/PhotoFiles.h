#pragma once
// Writes the benchmarks' input files from a picture in memory, through the
// format libraries themselves, so that neither side of a comparison made
// its own input. The files are sound: the libraries' default error handling
// (a message and exit) is good enough here.

#include <QImage>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace bench {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[nodiscard]] inline File CreateFile(const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path);
    return file;
}

// One row of a 32-bit picture as red, green, blue bytes.
inline void RgbRow(const QImage& image, int y, std::vector<unsigned char>& out)
{
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    out.resize(static_cast<size_t>(image.width()) * 3);
    for (int x = 0; x < image.width(); ++x) {
        out[3 * static_cast<size_t>(x)] = static_cast<unsigned char>(qRed(row[x]));
        out[3 * static_cast<size_t>(x) + 1] = static_cast<unsigned char>(qGreen(row[x]));
        out[3 * static_cast<size_t>(x) + 2] = static_cast<unsigned char>(qBlue(row[x]));
    }
}

// A binary PPM (P6, 8 bits a sample) of a 32-bit picture.
inline void WritePpm(const QImage& image, const std::string& path)
{
    const File file = CreateFile(path);
    std::fprintf(file.get(), "P6\n%d %d\n255\n", image.width(), image.height());
    std::vector<unsigned char> row;
    for (int y = 0; y < image.height(); ++y) {
        RgbRow(image, y, row);
        std::fwrite(row.data(), 1, row.size(), file.get());
    }
}

// A baseline JPEG of a 32-bit picture at the given quality.
inline void WriteJpegFile(const QImage& image, const std::string& path, int quality)
{
    const File file = CreateFile(path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// An 8-bit RGB PNG of a 32-bit picture, with libpng's default settings.
inline void WritePngFile(const QImage& image, const std::string& path)
{
    const File file = CreateFile(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

// A deflate-compressed RGB TIFF of a 32-bit picture, in strips of 16 rows.
inline void WriteTiffFile(const QImage& image, const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot create " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<unsigned char> row;
    for (int y = 0; y < image.height(); ++y) {
        RgbRow(image, y, row);
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
}

} // namespace bench
