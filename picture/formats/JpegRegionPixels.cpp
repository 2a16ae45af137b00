/*
 * Turns a box of coefficient blocks into pixels, and pixels into blocks, by round trips through
 * small JPEGs held in memory. DecodedRegion writes the blocks with jpeg_write_coefficients into a
 * JPEG shaped like the source, then decodes that JPEG to BGRX rows. EncodedRegion compresses the
 * pixels with the source's critical parameters, then reads the coefficients back into a zeroed
 * region. Each libjpeg step runs in a function of its own behind its own setjmp, while the handles
 * belong to the callers, each in a scope of its own.
 */
#include "JpegRegionPixels.h"

#include "JpegHandles.h"
#include "picture/model/PixelMemory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {
// The size of the box's part of the picture.
[[nodiscard]] QSize SizeOnPicture(const TJpegGrid& grid, const TMcuBox& box)
{
    // This size becomes the small JPEG's width and height, and it is the size that EncodedRegion
    // demands of the pixels.
    const TRect pixels = PixelsOf(grid, box);
    return {pixels.Width(), pixels.Height()};
}

// Starts a JPEG of size written into out, with the source's quantisation
// tables, sampling and colour space. Called within the writing's error guard.
void StartLikeSource(jpeg_decompress_struct& source, TJpegWriting& writing, QSize size, QByteArray& out)
{
    jpeg_compress_struct& cinfo = writing.cinfo;
    jpeg_create_compress(&cinfo);
    // Marked as soon as it exists, before any step that can jump out.
    writing.created = true;
    writing.WriteInto(out);
    // This copies the quantisation tables, sampling factors and colour space, and the source's
    // size as well, which is why the box's size is set after it.
    jpeg_copy_critical_parameters(&source, &cinfo);
    cinfo.image_width = static_cast<JDIMENSION>(size.width());
    cinfo.image_height = static_cast<JDIMENSION>(size.height());
    // The default Huffman tables, in one pass; the bytes are only read back once.
    cinfo.optimize_coding = FALSE;
}

// Reads the header of a JPEG held in memory. Called within the reading's
// error guard.
void StartReading(TJpegReading& reading, const QByteArray& file)
{
    jpeg_decompress_struct& cinfo = reading.cinfo;
    jpeg_create_decompress(&cinfo);
    reading.created = true;
    // The bytes are read in place, so file must outlive reading.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.constData()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
}

// A JPEG of the box alone from its blocks, with the source's tables.
bool WriteBlocks(jpeg_decompress_struct& source, TJpegWriting& writing, QSize size, const TBlockRegion& region,
                 jvirt_barray_ptr* arrays, QByteArray& out)
{
    // A libjpeg error in any later step lands here and returns false; the handle is left for its
    // owner to destroy.
    if (setjmp(writing.errors.jump))
        return false;
    StartLikeSource(source, writing, size, out);
    jpeg_compress_struct& cinfo = writing.cinfo;
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    // One virtual array per component, sized to the region's blocks rather than the picture's.
    // region.components and arrays both need num_components entries.
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const TComponentBlocks& blocks = region.components[static_cast<std::size_t>(ci)];
        arrays[ci] = (*cinfo.mem->request_virt_barray)(common, JPOOL_IMAGE, TRUE, static_cast<JDIMENSION>(blocks.width),
                                                       static_cast<JDIMENSION>(blocks.height),
                                                       static_cast<JDIMENSION>(cinfo.comp_info[ci].v_samp_factor));
    }
    (*cinfo.mem->realize_virt_arrays)(common);
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const TComponentBlocks& blocks = region.components[static_cast<std::size_t>(ci)];
        for (int y = 0; y < blocks.height; ++y) {
            // Each block row is filled whole from the region's row-major blocks.
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(common, arrays[ci], static_cast<JDIMENSION>(y), 1, TRUE);
            std::memcpy(row[0], &blocks.blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(blocks.width)],
                        sizeof(JBLOCK) * static_cast<std::size_t>(blocks.width));
        }
    }
    // This writes the header and tables; the coefficients go out at finish.
    jpeg_write_coefficients(&cinfo, arrays);
    jpeg_finish_compress(&cinfo);
    return true;
}

bool ReadPixels(TJpegReading& reading, const QByteArray& file, QImage& image)
{
    if (setjmp(reading.errors.jump))
        return false;
    StartReading(reading, file);
    jpeg_decompress_struct& cinfo = reading.cinfo;
    // As the reader decodes the whole picture.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    image = NewPixelImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                          QImage::Format_RGB32);
    // When no image of that size can be made, the read stops with false.
    if (image.isNull())
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        // One row at a time, each decoded into the image's own scan line.
        JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Whether every quantisation table the components use can code: the forward
// transform divides by each step, so a zero step (a damaged table, which
// decodes since decoding multiplies) would stop the program.
[[nodiscard]] bool EveryStepCodes(const jpeg_decompress_struct& source)
{
    for (int ci = 0; ci < source.num_components; ++ci) {
        const int table = source.comp_info[ci].quant_tbl_no;
        // A table number out of range or an empty slot counts as unusable, as a zero step does.
        const JQUANT_TBL* steps = table >= 0 && table < NUM_QUANT_TBLS ? source.quant_tbl_ptrs[table] : nullptr;
        if (!steps || std::find(std::begin(steps->quantval), std::end(steps->quantval), 0) != std::end(steps->quantval))
            return false;
    }
    return true;
}

bool WritePixels(jpeg_decompress_struct& source, TJpegWriting& writing, const QImage& pixels, QByteArray& out)
{
    // Checked before any libjpeg call, so it needs no jump.
    if (!EveryStepCodes(source))
        return false;
    if (setjmp(writing.errors.jump))
        return false;
    StartLikeSource(source, writing, pixels.size(), out);
    jpeg_compress_struct& cinfo = writing.cinfo;
    // The pixels go in as they are; the colour space written stays the file's.
    cinfo.in_color_space = JCS_EXT_BGRX;
    cinfo.input_components = 4;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The compressor only reads its input rows, so the const is cast away.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

bool ReadBlocks(TJpegReading& reading, const QByteArray& file, TBlockRegion& region)
{
    if (setjmp(reading.errors.jump))
        return false;
    StartReading(reading, file);
    jpeg_decompress_struct& cinfo = reading.cinfo;
    // The whole small file is read into virtual arrays; only as many rows and blocks as the
    // region's shape holds are copied out.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        TComponentBlocks& blocks = region.components[static_cast<std::size_t>(ci)];
        for (int y = 0; y < blocks.height; ++y) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(common, arrays[ci], static_cast<JDIMENSION>(y), 1, FALSE);
            std::memcpy(&blocks.blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(blocks.width)], row[0],
                        sizeof(JBLOCK) * static_cast<std::size_t>(blocks.width));
        }
    }
    // Warnings met on the way stay in reading.errors for the caller.
    jpeg_finish_decompress(&cinfo);
    return true;
}
} // namespace

std::optional<QImage> DecodedRegion(jpeg_decompress_struct& source, const TJpegGrid& grid, const TBlockRegion& region)
{
    // The small JPEG's bytes; reading below decodes them in place.
    QByteArray box;
    {
        // In its own scope, so the compressor and its arrays are released before the decoding
        // starts.
        TJpegWriting writing;
        // One slot per component of the grid, which WriteBlocks fills.
        std::vector<jvirt_barray_ptr> arrays(grid.components.size());
        if (!WriteBlocks(source, writing, SizeOnPicture(grid, region.box), region, arrays.data(), box))
            return std::nullopt;
    }
    TJpegReading reading;
    QImage pixels;
    // A decode that warned about the picture data is refused too, so guessed pixels never pass as
    // the box's.
    if (!ReadPixels(reading, box, pixels) || reading.errors.damagedData)
        return std::nullopt;
    return pixels;
}

std::optional<TBlockRegion> EncodedRegion(jpeg_decompress_struct& source, const TJpegGrid& grid, const QImage& pixels,
                                          const TMcuBox& box)
{
    // Only pixels in the layout that WritePixels feeds as BGRX, and of the box's exact size on the
    // picture, are encoded.
    if (pixels.format() != QImage::Format_RGB32 || pixels.size() != SizeOnPicture(grid, box))
        return std::nullopt;
    QByteArray file;
    {
        TJpegWriting writing;
        if (!WritePixels(source, writing, pixels, file))
            return std::nullopt;
    }
    // Zeroed to the box's shape, so that ReadBlocks knows how many rows and blocks of each
    // component to copy.
    TBlockRegion region = ZeroRegion(grid, box);
    TJpegReading reading;
    // As in DecodedRegion, a warning about the picture data rejects the blocks.
    if (!ReadBlocks(reading, file, region) || reading.errors.damagedData)
        return std::nullopt;
    return region;
}
