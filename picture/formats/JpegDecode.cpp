#include "JpegDecode.h"

#include "picture/model/Error.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/SizeLimits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// Memory libjpeg may use besides the coefficients of a progressive file:
// its row buffers and tables, and the blocks that pad the edges of the
// picture to whole MCUs.
constexpr long kMemoryBase = 64L << 20;
// Huffman coding spends at least one bit on every 8x8 block of every
// component (its DC difference), so a file of N bytes holds at most 8N
// blocks. A progressive file keeps 128 bytes of coefficients per block:
// 1,024 bytes of memory per byte of file covers every complete file.
constexpr long kMemoryPerFileByte = 1024;

enum class Failure { Library, DeclaresTooMuch, EndsEarly, TooManyScans, OutOfMemory };

// libjpeg reports errors through error_exit, which must not return: it
// jumps back to the decoding function, which then throws. The warnings of
// data that ends early or meets a marker inside the scan data are errors
// too, raised at once: otherwise libjpeg decodes the rest of a picture of
// any declared size as grey.
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char text[JMSG_LENGTH_MAX] = {};
    int code = 0;
    Failure failure = Failure::Library;
};

[[noreturn]] void Stop(j_common_ptr cinfo, Failure failure)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->failure = failure;
    std::longjmp(err->jump, 1);
}

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    (*err->pub.format_message)(cinfo, err->text);
    Stop(cinfo, err->code == JERR_NO_BACKING_STORE ? Failure::OutOfMemory : Failure::Library);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER))
        Stop(cinfo, Failure::EndsEarly);
    if (level < 0)
        ++err->pub.num_warnings;
}

void OnOutput(j_common_ptr) {}

// Called by libjpeg while it reads the scans of a file: stops a file with
// more scans than any encoder writes.
void OnProgress(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        Stop(cinfo, Failure::TooManyScans);
}

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    jpeg_progress_mgr progress{};
    std::vector<JSAMPLE> row; // one CMYK row
    bool created = false;
    std::size_t fileBytes = 0;

    Session()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = &OnError;
        err.pub.emit_message = &OnMessage;
        err.pub.output_message = &OnOutput;
        progress.progress_monitor = &OnProgress;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

struct Request {
    long memoryLimit = 0;
    int minimumSide = 0; // 0: full size
};

// Adobe writes CMYK inverted (0 = full ink); plain CMYK stores ink directly.
void CmykRowToRgb32(const JSAMPLE* cmyk, uchar* out, JDIMENSION width, bool inverted)
{
    auto* px = reinterpret_cast<QRgb*>(out);
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        px[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// The fewest bytes of entropy-coded data that the declared picture takes:
// the bits that every 8x8 block of every component costs in real files
// (format_bounds::kJpegBitsPerBlock).
[[nodiscard]] std::uint64_t MinimumDataBytes(const jpeg_decompress_struct& cinfo)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += std::uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    return blocks * format_bounds::kJpegBitsPerBlock / 8;
}

// The smallest scale M/8 at which the longer side keeps minimumSide pixels.
[[nodiscard]] unsigned ReducedScale(const jpeg_decompress_struct& cinfo, int minimumSide)
{
    const std::uint64_t longer = std::max(cinfo.image_width, cinfo.image_height);
    for (unsigned m = 1; m < 8; ++m)
        if ((longer * m + 7) / 8 >= static_cast<std::uint64_t>(minimumSide))
            return m;
    return 8;
}

// No object with a destructor may live in this function's own frame, since
// an error leaves it by longjmp; everything it builds is in s or image.
bool Decode(Session& s, const uchar* data, size_t size, const Request& request, QImage& image)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.cinfo.mem->max_memory_to_use = request.memoryLimit;
    s.cinfo.progress = &s.progress;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    CheckPictureSize(s.cinfo.image_width, s.cinfo.image_height);
    if (MinimumDataBytes(s.cinfo) > size)
        Stop(reinterpret_cast<j_common_ptr>(&s.cinfo), Failure::DeclaresTooMuch);

    if (request.minimumSide > 0) {
        s.cinfo.scale_num = ReducedScale(s.cinfo, request.minimumSide);
        s.cinfo.scale_denom = 8;
    }
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&s.cinfo);

    image = NewPixelImage(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height),
                          QImage::Format_RGB32);
    if (image.isNull())
        Stop(reinterpret_cast<j_common_ptr>(&s.cinfo), Failure::OutOfMemory);
    if (cmyk) {
        s.row.resize(static_cast<size_t>(s.cinfo.output_width) * 4);
        const bool inverted = s.cinfo.saw_Adobe_marker;
        while (s.cinfo.output_scanline < s.cinfo.output_height) {
            const int y = static_cast<int>(s.cinfo.output_scanline);
            JSAMPROW rows[1] = {s.row.data()};
            jpeg_read_scanlines(&s.cinfo, rows, 1);
            CmykRowToRgb32(s.row.data(), image.scanLine(y), s.cinfo.output_width, inverted);
        }
    } else {
        // Straight into the picture's rows: a 32-bit image row is B, G, R, X.
        while (s.cinfo.output_scanline < s.cinfo.output_height) {
            JSAMPROW rows[4];
            int count = 0;
            for (; count < 4 && s.cinfo.output_scanline + static_cast<unsigned>(count) < s.cinfo.output_height;
                 ++count)
                rows[count] = image.scanLine(static_cast<int>(s.cinfo.output_scanline) + count);
            jpeg_read_scanlines(&s.cinfo, rows, static_cast<JDIMENSION>(count));
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

[[nodiscard]] QString FailureMessage(const Session& s, const Request& request)
{
    switch (s.err.failure) {
    case Failure::DeclaresTooMuch:
        return DeclaredPictureMessage(s.cinfo.image_width, s.cinfo.image_height, s.fileBytes);
    case Failure::EndsEarly: return QStringLiteral("Invalid JPEG file: the picture data ends early");
    case Failure::TooManyScans: return QStringLiteral("Invalid JPEG file: more than %1 scans").arg(kMaxJpegScans);
    case Failure::OutOfMemory:
        return QStringLiteral("JPEG error: a picture of %1x%2 needs more than %3 MB of working memory")
            .arg(s.cinfo.image_width)
            .arg(s.cinfo.image_height)
            .arg(request.memoryLimit >> 20);
    case Failure::Library: break;
    }
    return QStringLiteral("JPEG error #%1: %2").arg(s.err.code).arg(QString::fromLocal8Bit(s.err.text));
}

ReducedJpeg Read(const uchar* data, size_t size, const Request& request)
{
    if (size == 0)
        throw EInvalidGraphic(QStringLiteral("JPEG error #%1: Empty input file").arg(JERR_INPUT_EMPTY));
    Session session;
    session.fileBytes = size;
    QImage image;
    if (!Decode(session, data, size, request, image))
        throw EInvalidGraphic(FailureMessage(session, request));
    return {std::move(image), QSize(static_cast<int>(session.cinfo.image_width),
                                    static_cast<int>(session.cinfo.image_height))};
}
} // namespace

QImage ReadJpeg(const uchar* data, size_t size)
{
    const auto perByte = static_cast<long>(std::min<size_t>(size, size_t(1) << 40)) * kMemoryPerFileByte;
    return Read(data, size, {kMemoryBase + perByte, 0}).image;
}

ReducedJpeg ReadJpegReduced(const QByteArray& data, int minimumSide, long memoryLimit)
{
    return Read(reinterpret_cast<const uchar*>(data.constData()), static_cast<size_t>(data.size()),
                {memoryLimit, std::max(1, minimumSide)});
}
