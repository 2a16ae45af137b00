/*
 * Encodes a QImage as a JP2 file through OpenJPEG. WriteJp2 picks three or four 8-bit components
 * from the pixel format and fills OpenJPEG's planar image with FillComponents. It sets one lossy
 * layer whose rate comes from Jp2CompressionRatio, and streams the encoder's output through the
 * DeviceSink callbacks. With an ICC profile, the file is encoded into a QBuffer, rewritten by
 * Jp2WithIccProfile, and only then written out. Metadata UUID boxes are appended last. Device
 * errors are kept in DeviceSink and OpenJPEG errors in Jp2Messages, and EncodingFailed reports the
 * device error first.
 */
#include "Jp2Writer.h"

#include "Jp2Boxes.h"
#include "picture/model/Error.h"

#include <QBuffer>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>

#include <openjpeg.h>

namespace {

// OpenJPEG's error messages, collected at the codec.
struct Jp2Messages {
    QString errors;
};

// Messages are joined with single spaces, each trimmed of surrounding whitespace, so several
// errors read as one sentence.
void OnOpjError(const char* text, void* data)
{
    auto* messages = static_cast<Jp2Messages*>(data);
    if (!messages->errors.isEmpty())
        messages->errors += u' ';
    messages->errors += QString::fromLocal8Bit(text).trimmed();
}

// Warnings and info messages are dropped; only errors reach the exception text.
void IgnoreOpjMessage(const char*, void*) {}

struct ImageDeleter {
    void operator()(opj_image_t* image) const noexcept { opj_image_destroy(image); }
};
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const noexcept { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const noexcept { opj_stream_destroy(stream); }
};

// The output stream: OpenJPEG writes, skips and seeks on the device (the
// JP2 box lengths are written back at the end).
struct DeviceSink {
    QIODevice* device = nullptr;
    QString failure;
};

// A short write returns (OPJ_SIZE_T)-1 so the encoder stops, and only the first device error is
// kept.
OPJ_SIZE_T WriteToDevice(void* buffer, OPJ_SIZE_T size, void* data)
{
    auto* sink = static_cast<DeviceSink*>(data);
    const auto length = static_cast<qint64>(size);
    if (sink->device->write(static_cast<const char*>(buffer), length) != length) {
        if (sink->failure.isEmpty())
            sink->failure = sink->device->errorString();
        return static_cast<OPJ_SIZE_T>(-1);
    }
    return size;
}

// A skip is a seek relative to the current position, so the output device must be seekable.
OPJ_OFF_T SkipOnDevice(OPJ_OFF_T offset, void* data)
{
    auto* sink = static_cast<DeviceSink*>(data);
    return sink->device->seek(sink->device->pos() + offset) ? offset : -1;
}

OPJ_BOOL SeekOnDevice(OPJ_OFF_T offset, void* data)
{
    return static_cast<DeviceSink*>(data)->device->seek(offset) ? OPJ_TRUE : OPJ_FALSE;
}

[[nodiscard]] EPictureError EncodingFailed(const Jp2Messages& messages, const DeviceSink& sink)
{
    QString text = QStringLiteral("JPEG 2000 image encoding failed");
    const QString reason = !sink.failure.isEmpty() ? sink.failure : messages.errors;
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return EPictureError(text);
}

// Fills planar components from 32-bit (blue, green, red, fourth) or 24-bit
// (blue, green, red) rows.
void FillComponents(const QImage& pixels, opj_image_t& image)
{
    // Component planes are width x height with no padding, so row y starts at y * width. Pixels
    // are read step bytes apart, with byte 2 going to the first component and byte 0 to the third.
    const int components = static_cast<int>(image.numcomps);
    const int step = components == 4 ? 4 : 3;
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        const auto offset = static_cast<size_t>(y) * static_cast<size_t>(width);
        OPJ_INT32* red = image.comps[0].data + offset;
        OPJ_INT32* green = image.comps[1].data + offset;
        OPJ_INT32* blue = image.comps[2].data + offset;
        OPJ_INT32* fourth = components == 4 ? image.comps[3].data + offset : nullptr;
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + static_cast<ptrdiff_t>(x) * step;
            blue[x] = p[0];
            green[x] = p[1];
            red[x] = p[2];
            if (fourth)
                fourth[x] = p[3];
        }
    }
}

// The photo metadata as the UUID boxes that JP2 readers look for: EXIF (a
// TIFF structure), IPTC-IIM and XMP. They follow the code stream, which
// OpenJPEG has finished with its own length, so nothing written is touched
// again.
void AppendMetadataBoxes(const EmbeddedMetadata& metadata, QIODevice& out, DeviceSink& sink)
{
    // Each array has room for the terminating zero that the 16-character literal adds; only the
    // first 16 bytes are written.
    static const char kExifUuid[17] = "JpgTiffExif->JP2";
    static const char kIptcUuid[17] = "\x33\xC7\xA4\xD2\xB8\x1D\x47\x23\xA0\xBA\xF1\xA3\xE0\x97\xAD\x38";
    static const char kXmpUuid[17] = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
    QByteArray boxes;
    if (!metadata.exif.isEmpty())
        boxes += Jp2UuidBox(kExifUuid, metadata.exif);
    if (!metadata.iptc.isEmpty())
        boxes += Jp2UuidBox(kIptcUuid, metadata.iptc);
    if (!metadata.xmp.isEmpty())
        boxes += Jp2UuidBox(kXmpUuid, metadata.xmp);
    if (boxes.isEmpty())
        return;
    // The position is moved to the end first, because OpenJPEG seeks back to write box lengths and
    // need not leave the position there.
    if (!out.seek(out.size()) || out.write(boxes) != boxes.size()) {
        sink.failure = out.errorString();
        throw EPictureError(QStringLiteral("JPEG 2000 image encoding failed: ") + sink.failure);
    }
}

// Fewer resolution levels for small pictures: each level halves the size.
[[nodiscard]] int ResolutionsFor(int width, int height)
{
    // Adds one level for each halving of the shorter side that stays at 64 or more, up to 6. A
    // shorter side of 63 gives 1, 64 gives 2, 500 gives 4 (500, 250, 125), and 4000 gives 6.
    int levels = 1;
    for (int side = std::min(width, height); side >= 64 && levels < 6; side /= 2)
        ++levels;
    return levels;
}

} // namespace

// q = 115 - quality, and the ratio is n / (100n / q² + 550 + 142(components - 1)). For 100x100
// with 3 components at quality 75: n = 30000, q² = 1600, the denominator is 1875 + 550 + 284 =
// 2709, and the ratio is about 11.1. As n grows, the ratio nears q² / 100, which is 16 here.
double Jp2CompressionRatio(int width, int height, int components, int quality)
{
    const double n = static_cast<double>(width) * height * components;
    const double q = 115.0 - quality;
    return n / (n * 100.0 / (q * q) + 550.0 + 142.0 * (components - 1));
}

void WriteJp2(const QImage& image, int quality, const EmbeddedMetadata& metadata, QIODevice& out)
{
    // RGB32 and ARGB32 keep four bytes per pixel. Every other format, premultiplied ones included,
    // is converted to BGR888, which drops any alpha.
    const bool fourComponents = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage pixels = fourComponents || image.format() == QImage::Format_BGR888
        ? image
        : image.convertToFormat(QImage::Format_BGR888);
    const int components = fourComponents ? 4 : 3;
    const int width = pixels.width();
    const int height = pixels.height();

    opj_image_cmptparm_t parms[4]{};
    for (int c = 0; c < components; ++c) {
        parms[c].dx = parms[c].dy = 1;
        parms[c].w = static_cast<OPJ_UINT32>(width);
        parms[c].h = static_cast<OPJ_UINT32>(height);
        parms[c].prec = 8;
        parms[c].sgnd = 0;
    }
    // A zero-sized picture gets no image, and is reported like a failed allocation.
    std::unique_ptr<opj_image_t, ImageDeleter> jp2Image(
        width > 0 && height > 0
            ? opj_image_create(static_cast<OPJ_UINT32>(components), parms, OPJ_CLRSPC_SRGB)
            : nullptr);
    if (!jp2Image)
        throw EPictureError(QStringLiteral("Failed to create JPEG 2000 image struct for saving"));
    jp2Image->x1 = static_cast<OPJ_UINT32>(width);
    jp2Image->y1 = static_cast<OPJ_UINT32>(height);
    if (components == 4)
        jp2Image->comps[3].alpha = 1;
    FillComponents(pixels, *jp2Image);

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // tcp_rates holds the compression ratio of the single layer. It is kept at least 1, since a
    // smaller ratio would ask for more than the raw size.
    parameters.tcp_rates[0] = static_cast<float>(std::max(1.0, Jp2CompressionRatio(width, height, components, quality)));
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 1;
    parameters.tcp_mct = 1;
    parameters.numresolution = ResolutionsFor(width, height);

    // With a profile, the file is made in memory first: its header gets the
    // profile before the file goes out (see Jp2Boxes.h).
    QBuffer encoded;
    if (!metadata.icc.isEmpty())
        encoded.open(QIODevice::ReadWrite);
    Jp2Messages messages;
    // With a profile, device errors recorded in the sink are the buffer's, not those of out.
    DeviceSink sink{metadata.icc.isEmpty() ? &out : &encoded, {}};
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec)
        throw EncodingFailed(messages, sink);
    opj_set_error_handler(codec.get(), OnOpjError, &messages);
    opj_set_warning_handler(codec.get(), IgnoreOpjMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreOpjMessage, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, jp2Image.get()))
        throw EncodingFailed(messages, sink);
    if (opj_has_thread_support())
        opj_codec_set_threads(codec.get(), std::max(1, QThread::idealThreadCount()));

    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        throw EncodingFailed(messages, sink);
    // No free function is given, because sink outlives the stream: the stream is declared later
    // and destroyed first.
    opj_stream_set_user_data(stream.get(), &sink, nullptr);
    opj_stream_set_write_function(stream.get(), WriteToDevice);
    opj_stream_set_skip_function(stream.get(), SkipOnDevice);
    opj_stream_set_seek_function(stream.get(), SeekOnDevice);

    // The three calls run in this order, and the first failure stops the rest.
    if (!opj_start_compress(codec.get(), jp2Image.get(), stream.get()) || !opj_encode(codec.get(), stream.get())
        || !opj_end_compress(codec.get(), stream.get()))
        throw EncodingFailed(messages, sink);
    if (!metadata.icc.isEmpty()) {
        // Throws EPictureError when the encoded file has no colour box in its header.
        const QByteArray file = Jp2WithIccProfile(encoded.data(), metadata.icc);
        if (out.write(file) != file.size()) {
            sink.failure = out.errorString();
            throw EncodingFailed(messages, sink);
        }
    }
    // Metadata always goes straight to out, after the whole file, whether or not a profile was
    // given.
    AppendMetadataBoxes(metadata, out, sink);
}
