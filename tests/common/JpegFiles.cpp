/*
 * Makes, reads and re-encodes JPEGs in memory with libjpeg. CameraLikeJpeg compresses a generated
 * picture with chosen settings and, for orientations other than 1, an EXIF block. ReadJpegBlocks
 * copies out each component's quantised coefficients, and EncodedLike compresses a picture with
 * another file's critical parameters. Each public function installs Errors so that a fatal libjpeg
 * error longjmps back into the helper that called setjmp, which returns false. The public function
 * then destroys the libjpeg objects, takes the buffer and fails the test with the message.
 * McuPixelsCovering, BlockChanges and LargestDifference compare an original with its copy.
 */
#include "JpegFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {
// libjpeg is handed &pub as its error manager; pub stays the first member so Fail can cast that
// pointer back to the whole Errors.
struct Errors {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char text[JMSG_LENGTH_MAX] = {};
};

// Replaces libjpeg's default error_exit, which ends the process. It formats the message into text,
// then jumps back to the setjmp in Make, ReadBlocks or EncodeLike.
[[noreturn]] void Fail(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->text);
    std::longjmp(errors->jump, 1);
}

// Drops warnings and trace messages, so only fatal errors reach the test's output.
void Quiet(j_common_ptr, int) {}

// Serves compress and decompress objects alike; EncodedLike installs one Errors in two objects, so
// an error in either jumps to the same point.
template <typename Handle>
void Install(Handle& cinfo, Errors& errors)
{
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = &Fail;
    errors.pub.emit_message = &Quiet;
}

// An EXIF block with the orientation tag alone, little-endian.
[[nodiscard]] QByteArray OrientationExif(int orientation)
{
    // The explicit length of 16 keeps the embedded zero bytes, where the C-string constructor
    // would stop at the first.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0", 16);
    const char entry[] = {0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, static_cast<char>(orientation), 0, 0, 0};
    exif.append(entry, sizeof entry);
    exif.append(QByteArray(4, '\0')); // no next directory
    return exif;
}

void SetSampling(jpeg_compress_struct& cinfo, TJpegSampling sampling)
{
    // Greyscale sets a single component, so the sampling factors below do not apply.
    if (sampling == TJpegSampling::Grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
        return;
    }
    // Only the first component is subsampled against: 4:4:4 gives it 1x1, 4:2:0 gives 2x2, and any
    // other setting gives 2x1. The other two stay 1x1, so their data is halved across, and for
    // 4:2:0 also down.
    cinfo.comp_info[0].h_samp_factor = sampling == TJpegSampling::S444 ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = sampling == TJpegSampling::S420 ? 2 : 1;
    for (int i = 1; i < 3; ++i)
        cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
}

bool Make(jpeg_compress_struct& cinfo, Errors& errors, const QImage& picture, const TJpegMaking& making,
          const QByteArray& exif, unsigned char** out, unsigned long* size)
{
    // setjmp returns nonzero when Fail jumps here; the caller still destroys cinfo and takes any
    // buffer jpeg_mem_dest allocated.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    // The input description must be set before jpeg_set_defaults, which chooses the output colour
    // space from it.
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, making.quality, TRUE);
    SetSampling(cinfo, making.sampling);
    if (making.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_interval = static_cast<unsigned>(making.restartInterval);
    cinfo.optimize_coding = making.optimise ? TRUE : FALSE;
    cinfo.arith_code = making.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    // An APP1 marker has to be written after jpeg_start_compress and before the first scanline.
    if (!exif.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          static_cast<unsigned>(exif.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines takes a non-const row. One row goes in per call, and next_scanline
        // advances by the rows accepted.
        JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

bool ReadBlocks(jpeg_decompress_struct& cinfo, Errors& errors, const QByteArray& file, TJpegFileBlocks& blocks)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.constData()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Reads every scan's coefficients without decoding to pixels, so a progressive file gives its
    // final coefficients.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    blocks.size = QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    blocks.maxH = cinfo.max_h_samp_factor;
    blocks.maxV = cinfo.max_v_samp_factor;
    blocks.progressive = cinfo.progressive_mode != 0;
    blocks.arithmetic = cinfo.arith_code != 0;
    blocks.restartInterval = cinfo.restart_interval;
    blocks.scans = cinfo.input_scan_number;
    blocks.components.resize(static_cast<std::size_t>(cinfo.num_components));
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        const jpeg_component_info& info = cinfo.comp_info[ci];
        TJpegComponentBlocks& c = blocks.components[static_cast<std::size_t>(ci)];
        c.h = info.h_samp_factor;
        c.v = info.v_samp_factor;
        c.widthInBlocks = static_cast<int>(info.width_in_blocks);
        c.heightInBlocks = static_cast<int>(info.height_in_blocks);
        for (int k = 0; k < 64; ++k)
            c.quantisation[static_cast<std::size_t>(k)] = info.quant_table->quantval[k];
        // Blocks are stored row after row, widthInBlocks to a row.
        c.blocks.resize(static_cast<std::size_t>(c.widthInBlocks) * static_cast<std::size_t>(c.heightInBlocks));
        for (int y = 0; y < c.heightInBlocks; ++y) {
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci],
                                                               static_cast<JDIMENSION>(y), 1, FALSE);
            std::memcpy(&c.blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.widthInBlocks)], row[0],
                        sizeof(JBLOCK) * static_cast<std::size_t>(c.widthInBlocks));
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool EncodeLike(jpeg_decompress_struct& source, jpeg_compress_struct& cinfo, Errors& errors, const QByteArray& file,
                const QImage& picture, unsigned char** out, unsigned long* size)
{
    if (setjmp(errors.jump))
        return false;
    // The source is read only up to its header, which is enough for jpeg_copy_critical_parameters.
    // That call takes the size, components, sampling factors and quantisation tables.
    jpeg_create_decompress(&source);
    jpeg_mem_src(&source, reinterpret_cast<const unsigned char*>(file.constData()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&source, TRUE);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    jpeg_copy_critical_parameters(&source, &cinfo);
    // Set after the copy, which leaves the input description to the caller. The picture needs the
    // source's size, since one of its scan lines is read per source row.
    cinfo.in_color_space = JCS_EXT_BGRX;
    cinfo.input_components = 4;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Takes over libjpeg's malloc'd buffer.
[[nodiscard]] QByteArray Taken(unsigned char* data, unsigned long size)
{
    // libjpeg's destination buffer comes from malloc, so it is freed once copied; a null pointer
    // with size 0 gives an empty array.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::free(data);
    return bytes;
}
} // namespace

QByteArray CameraLikeJpeg(const TJpegMaking& making)
{
    const QImage picture = PhotoLikeImage(making.size.width(), making.size.height());
    jpeg_compress_struct cinfo{};
    Errors errors;
    Install(cinfo, errors);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Orientation 1 is upright, so no EXIF block is written for it.
    const bool made =
        Make(cinfo, errors, picture, making, making.orientation != 1 ? OrientationExif(making.orientation) : QByteArray(),
             &out, &size);
    // Destroyed whatever Make returned. The buffer is taken afterwards, since destroying does not
    // free a memory destination.
    jpeg_destroy_compress(&cinfo);
    const QByteArray file = Taken(out, size);
    EXPECT_TRUE(made) << errors.text;
    return made ? file : QByteArray();
}

TJpegFileBlocks ReadJpegBlocks(const QByteArray& file)
{
    TJpegFileBlocks blocks;
    jpeg_decompress_struct cinfo{};
    Errors errors;
    Install(cinfo, errors);
    blocks.read = ReadBlocks(cinfo, errors, file, blocks);
    jpeg_destroy_decompress(&cinfo);
    EXPECT_TRUE(blocks.read) << errors.text;
    return blocks;
}

QByteArray EncodedLike(const QImage& picture, const QByteArray& file)
{
    jpeg_decompress_struct source{};
    jpeg_compress_struct cinfo{};
    Errors errors;
    Install(source, errors);
    Install(cinfo, errors);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // On a little-endian machine RGB32 lays its bytes out as B, G, R, X, the order EncodeLike
    // declares.
    const bool made = EncodeLike(source, cinfo, errors, file, picture.convertToFormat(QImage::Format_RGB32), &out, &size);
    jpeg_destroy_compress(&cinfo);
    jpeg_destroy_decompress(&source);
    const QByteArray encoded = Taken(out, size);
    EXPECT_TRUE(made) << errors.text;
    return made ? encoded : QByteArray();
}

TRect McuPixelsCovering(const TJpegFileBlocks& file, const TRect& pixels)
{
    // Clipped to the picture, each edge moved out to an MCU boundary, then clipped again. With
    // 16-pixel MCUs, columns 20 to 35 become 16 to 48 before the second clip.
    const TRect on = IntersectRect(pixels, {0, 0, file.size.width(), file.size.height()});
    const TRect whole{on.Left / file.McuWidth() * file.McuWidth(), on.Top / file.McuHeight() * file.McuHeight(),
                      (on.Right + file.McuWidth() - 1) / file.McuWidth() * file.McuWidth(),
                      (on.Bottom + file.McuHeight() - 1) / file.McuHeight() * file.McuHeight()};
    return IntersectRect(whole, {0, 0, file.size.width(), file.size.height()});
}

TBlockChanges BlockChanges(const TJpegFileBlocks& original, const TJpegFileBlocks& copy, const TRect& mcuPixels)
{
    TBlockChanges changes;
    EXPECT_EQ(original.components.size(), copy.components.size());
    const std::size_t count = std::min(original.components.size(), copy.components.size());
    for (std::size_t ci = 0; ci < count; ++ci) {
        const TJpegComponentBlocks& was = original.components[ci];
        const TJpegComponentBlocks& now = copy.components[ci];
        EXPECT_EQ(std::pair(now.widthInBlocks, now.heightInBlocks), std::pair(was.widthInBlocks, was.heightInBlocks));
        // Components whose block counts differ are skipped; the expectation above has already
        // failed the test.
        if (now.blocks.size() != was.blocks.size())
            continue;
        // The component's blocks under the rectangle: its samples there, in blocks.
        const auto scaled = [](int pixels, int factor, int maxFactor) { return pixels * factor / maxFactor / 8; };
        // Pixels are scaled to the component's samples by its sampling factor over the largest,
        // then to 8-sample blocks, with right and bottom rounded up. With maxH 2 and a factor of
        // 1, pixels 16 to 48 become samples 8 to 24 and blocks 1 to 3.
        const int left = scaled(mcuPixels.Left, was.h, original.maxH);
        const int top = scaled(mcuPixels.Top, was.v, original.maxV);
        const int right = (mcuPixels.Right * was.h / original.maxH + 7) / 8;
        const int bottom = (mcuPixels.Bottom * was.v / original.maxV + 7) / 8;
        for (int y = 0; y < was.heightInBlocks; ++y)
            for (int x = 0; x < was.widthInBlocks; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                // blocks counts every block compared and blocksInside those under the rectangle;
                // inside and outside count the blocks whose coefficients changed.
                ++changes.blocks;
                changes.blocksInside += inside ? 1 : 0;
                if (now.At(x, y) != was.At(x, y))
                    ++(inside ? changes.inside : changes.outside);
            }
    }
    return changes;
}

int LargestDifference(const QImage& a, const QImage& b, const TRect& within)
{
    // Compares red, green and blue only, ignoring alpha; within is used as given, not clipped to
    // either picture.
    int largest = 0;
    for (int y = within.Top; y < within.Bottom; ++y)
        for (int x = within.Left; x < within.Right; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

void PrintTo(const TJpegMaking& making, std::ostream* out)
{
    // Writes the settings as the case's name in test output, for instance "2400x1600 4:2:0 q90
    // orientation 6".
    static const char* const kSampling[] = {"4:2:0", "4:2:2", "4:4:4", "grey"};
    *out << making.size.width() << "x" << making.size.height() << " " << kSampling[static_cast<int>(making.sampling)]
         << " q" << making.quality << (making.progressive ? " progressive" : "")
         << (making.restartInterval ? " restarts" : "") << (making.optimise ? " optimised" : "")
         << (making.arithmetic ? " arithmetic" : "") << " orientation " << making.orientation;
}
