/*
 * Encodes a QImage as a JPEG with libjpeg straight into a QIODevice, with the picture's metadata
 * as marker segments after the JFIF header. Compressor points libjpeg's error and destination
 * callbacks at its own members. Run then calls Compress to create and configure the compressor,
 * attaches the destination, and calls WriteRows to encode. A libjpeg error or a short device write
 * jumps by longjmp back to the setjmp of whichever of those two is running, which returns false.
 * Run turns that into an EPictureError carrying the message stored in JpegErrorManager.
 */
#include "JpegWriter.h"

#include "JpegMarkers.h"
#include "Rgb32Rows.h"
#include "picture/model/Error.h"

#include <QIODevice>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg's error manager, extended with the jump target and the message
// of the failure that ended the encoding.
struct JpegErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    QString message;
};

// libjpeg's error exit must not return. The message is kept for the exception and control goes
// back to the active setjmp; the cast holds because pub is the first member.
[[noreturn]] void OnJpegError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::array<char, JMSG_LENGTH_MAX> text{};
    (*cinfo->err->format_message)(cinfo, text.data());
    errors->message = QString::fromLocal8Bit(text.data());
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped rather than printed.
void IgnoreJpegMessage(j_common_ptr, int) {}

// A destination that hands the compressed data to a QIODevice in blocks.
struct DeviceDestination {
    jpeg_destination_mgr pub{};
    QIODevice* device = nullptr;
    JpegErrorManager* errors = nullptr;
    // FailWrite reaches the jump target through errors, since the destination callbacks get only
    // the compressor.
    std::array<JOCTET, 1 << 16> buffer{};
};

[[noreturn]] void FailWrite(const DeviceDestination& dest)
{
    dest.errors->message = dest.device->errorString();
    std::longjmp(dest.errors->jump, 1);
}

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    // Hands libjpeg the whole buffer, both at the start and after each flush.
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    // libjpeg calls this only when the buffer is full, so the whole buffer is written. TRUE tells
    // libjpeg the buffer is free again, with no suspension.
    const auto size = static_cast<qint64>(dest->buffer.size());
    if (dest->device->write(reinterpret_cast<const char*>(dest->buffer.data()), size) != size)
        FailWrite(*dest);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    // At the end only the filled part goes out; an empty buffer writes nothing.
    const auto size = static_cast<qint64>(dest->buffer.size() - dest->pub.free_in_buffer);
    if (size > 0 && dest->device->write(reinterpret_cast<const char*>(dest->buffer.data()), size) != size)
        FailWrite(*dest);
}

// The rows as the encoder takes them: the picture's own rows when their
// layout is one it reads (32 or 24 bits), else each row widened to 32 bits
// on its own as it is needed.
class EncoderRows {
public:
    // For these three formats the scanlines are handed to libjpeg as they are. Any other format
    // goes through Rgb32Rows into buffer_, one row at a time.
    explicit EncoderRows(const QImage& image)
        : image_(image),
          direct_(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                  image.format() == QImage::Format_BGR888),
          widened_(image)
    {
    }

    [[nodiscard]] bool Packed24() const { return image_.format() == QImage::Format_BGR888; }
    [[nodiscard]] int Width() const { return image_.width(); }
    [[nodiscard]] int Height() const { return image_.height(); }

    [[nodiscard]] JSAMPROW Row(int y)
    {
        // The casts only meet libjpeg's non-const row type.
        if (direct_)
            return const_cast<JSAMPROW>(image_.constScanLine(y));
        return const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(widened_.Row(y, buffer_)));
    }

private:
    const QImage& image_;
    bool direct_;
    Rgb32Rows widened_;
    std::vector<QRgb> buffer_;
};

// The encoding proper. Kept free of objects with destructors, because a
// failure leaves it by longjmp.
bool Compress(jpeg_compress_struct& cinfo, const EncoderRows& pixels, int quality, TChromaSubsampling subsampling)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo.err);
    // setjmp returns nonzero when an error longjmps back here, and then Compress reports failure.
    if (setjmp(errors->jump))
        return false;
    jpeg_create_compress(&cinfo);
    cinfo.image_width = static_cast<JDIMENSION>(pixels.Width());
    cinfo.image_height = static_cast<JDIMENSION>(pixels.Height());
    const bool packed24 = pixels.Packed24();
    // The 32-bit formats are read as BGRX, four bytes with the fourth ignored; BGR888 is read as
    // three.
    cinfo.input_components = packed24 ? 3 : 4;
    cinfo.in_color_space = packed24 ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&cinfo, quality, TRUE);
    // The defaults sample luma twice as densely as chroma each way. Setting luma's factors to 1
    // leaves all components at full resolution.
    if (subsampling == TChromaSubsampling::Full) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    return true;
}

bool WriteRows(jpeg_compress_struct& cinfo, EncoderRows& pixels, const std::vector<JpegMarker>& markers)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo.err);
    // Needs its own setjmp because the one in Compress belonged to a frame that has returned;
    // errors and write failures during encoding land here.
    if (setjmp(errors->jump))
        return false;
    jpeg_start_compress(&cinfo, TRUE);
    // The metadata segments follow the JFIF header, before the first row.
    WriteJpegMarkers(cinfo, markers);
    // One row per call; next_scanline advances as libjpeg takes rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.Row(static_cast<int>(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// Owns the compressor and destroys it on every path.
class Compressor {
public:
    explicit Compressor(QIODevice& out)
    {
        // jpeg_std_error fills pub first, and then its exit and message hooks are replaced.
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = OnJpegError;
        errors_.pub.emit_message = IgnoreJpegMessage;
        dest_.device = &out;
        dest_.errors = &errors_;
        dest_.pub.init_destination = InitDestination;
        dest_.pub.empty_output_buffer = EmptyOutputBuffer;
        dest_.pub.term_destination = TermDestination;
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { jpeg_destroy_compress(&cinfo_); }

    void Run(EncoderRows& pixels, int quality, TChromaSubsampling subsampling, const EmbeddedMetadata& metadata)
    {
        const std::vector<JpegMarker> markers = MetadataMarkers(metadata);
        if (!Compress(cinfo_, pixels, quality, subsampling))
            Fail();
        // jpeg_create_compress inside Compress clears the struct except its error manager, so the
        // destination is attached only afterwards.
        cinfo_.dest = &dest_.pub;
        if (!WriteRows(cinfo_, pixels, markers))
            Fail();
    }

private:
    [[noreturn]] void Fail() const { throw EPictureError(errors_.message); }

    jpeg_compress_struct cinfo_{};
    JpegErrorManager errors_;
    DeviceDestination dest_;
};

} // namespace

void WriteJpeg(const QImage& image, int quality, const EmbeddedMetadata& metadata, QIODevice& out)
{
    // Without a subsampling choice, chroma is halved.
    WriteJpeg(image, quality, TChromaSubsampling::Half, metadata, out);
}

void WriteJpeg(const QImage& image, int quality, TChromaSubsampling subsampling, const EmbeddedMetadata& metadata,
               QIODevice& out)
{
    EncoderRows pixels(image);
    // Compressor holds the 64 KiB output buffer and is placed on the heap. Its destructor releases
    // libjpeg's state whether Run returns or throws.
    auto compressor = std::make_unique<Compressor>(out);
    compressor->Run(pixels, quality, subsampling, metadata);
}
