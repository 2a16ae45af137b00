#include "JpegImage.h"

#include "picture/model/Error.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the decoding function, which then throws. Warnings about data that
// ends early are errors too, since the picture would be incomplete.
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char text[JMSG_LENGTH_MAX] = {};
    int code = 0;
};

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    (*err->pub.format_message)(cinfo, err->text);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF)
        OnError(cinfo);
    if (level < 0)
        ++err->pub.num_warnings;
}

void OnOutput(j_common_ptr) {}

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    std::vector<JSAMPLE> row; // one CMYK row
    bool created = false;

    Session()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = &OnError;
        err.pub.emit_message = &OnMessage;
        err.pub.output_message = &OnOutput;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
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

// No object with a destructor may live in this function's own frame, since
// an error leaves it by longjmp; everything it builds is in s or image.
bool Decode(Session& s, const uchar* data, size_t size, QImage& image)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);
    CheckPictureSize(s.cinfo.image_width, s.cinfo.image_height);

    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&s.cinfo);

    image = QImage(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height),
                   QImage::Format_RGB32);
    if (image.isNull()) {
        std::snprintf(s.err.text, sizeof s.err.text, "Out of memory for a JPEG of %ux%u", s.cinfo.output_width,
                      s.cinfo.output_height);
        s.err.code = JERR_OUT_OF_MEMORY;
        return false;
    }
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
} // namespace

QImage ReadJpeg(const uchar* data, size_t size)
{
    if (size == 0)
        throw EInvalidGraphic(QStringLiteral("JPEG error #%1: Empty input file").arg(JERR_INPUT_EMPTY));
    Session session;
    QImage image;
    if (!Decode(session, data, size, image))
        throw EInvalidGraphic(QStringLiteral("JPEG error #%1: %2")
                                  .arg(session.err.code)
                                  .arg(QString::fromLocal8Bit(session.err.text)));
    return image;
}

void TJPEGImage::SetImage(QImage image)
{
    if (!image.isNull() && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    StoreImage(std::move(image));
    Changed();
}

void TJPEGImage::LoadFromStream(QIODevice& stream)
{
    SetImage(ReadJpeg(stream.readAll()));
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    auto copy = std::make_unique<TJPEGImage>();
    copy->SetImage(Image());
    return copy;
}

void TJPEGImage::Assign(const TGraphic& source)
{
    const QImage pixels = source.RasterImage();
    if (pixels.isNull()) {
        TGraphic::Assign(source);
        return;
    }
    // A JPEG has no transparency: transparent parts become white.
    QImage flat(pixels.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    source.Draw(painter, flat.rect());
    painter.end();
    SetImage(std::move(flat));
}
