/*
 * Decodes Netpbm data held in memory into a QImage. ReadNetpbm reads the header through a
 * ByteReader and a TextScanner that share one read position, checks that the remaining bytes could
 * hold every sample, then fills a mono, grey or colour image row by row. Text and binary samples
 * both pass through SampleSource, which scales them to 8 bits. TPPMGraphic reads a stream's bytes,
 * decodes them with ReadNetpbm and hands the image to SetImage.
 */
#include "Netpbm.h"

#include "GreyPalette.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"
#include "picture/model/PixelMemory.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <QIODevice>
#include <cstring>

namespace {
constexpr const char* kFormat = "Netpbm";

[[nodiscard]] bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the text parts of a file: header fields and the samples of P1 to P3.
class TextScanner {
public:
    explicit TextScanner(ByteReader& r) : r_(r) {}

    // Skips white space and comments, which run from '#' to the end of the line.
    void SkipSeparators()
    {
        while (!r_.AtEnd()) {
            const std::uint8_t c = Peek();
            if (c == '#') {
                // A comment stops before its '\n' or '\r', and the next pass of the loop skips
                // that character as white space.
                while (!r_.AtEnd() && Peek() != '\n' && Peek() != '\r')
                    r_.Skip(1);
            } else if (IsSpace(c)) {
                r_.Skip(1);
            } else {
                return;
            }
        }
    }

    [[nodiscard]] std::uint32_t Number(const char* what)
    {
        SkipSeparators();
        if (r_.AtEnd())
            r_.Truncated();
        // The first character after the separators must be a digit, so a sign or any other
        // character fails instead of reading as zero.
        if (Peek() < '0' || Peek() > '9')
            r_.Fail(QStringLiteral("the %1 is not a number").arg(QLatin1String(what)));
        std::uint64_t value = 0;
        while (!r_.AtEnd() && Peek() >= '0' && Peek() <= '9') {
            // The value is kept in 64 bits and checked after each digit, so a 33-bit number fails
            // before it can wrap. For example, "4294967296" fails at its last digit.
            value = value * 10 + (r_.U8() - '0');
            if (value > 0xFFFFFFFFu)
                r_.Fail(QStringLiteral("the %1 is too large").arg(QLatin1String(what)));
        }
        return static_cast<std::uint32_t>(value);
    }

    // One P1 pixel: a single '0' or '1', separators allowed between them.
    [[nodiscard]] bool Bit()
    {
        SkipSeparators();
        if (r_.AtEnd())
            r_.Truncated();
        const std::uint8_t c = r_.U8();
        if (c != '0' && c != '1')
            r_.Fail(QStringLiteral("a bit map pixel is neither 0 nor 1"));
        // In P1 a 1 is black, which matches the colour table that NewImage gives Format_Mono.
        return c == '1';
    }

private:
    [[nodiscard]] std::uint8_t Peek() const
    {
        // Reads the current byte without advancing; every caller checks AtEnd first.
        return static_cast<std::uint8_t>(r_.Data()[static_cast<qsizetype>(r_.Position())]);
    }
    ByteReader& r_;
};

struct PnmHeader {
    int kind = 0; // 1 to 6, the digit after 'P'
    int width = 0;
    int height = 0;
    std::uint32_t maxval = 1;
    [[nodiscard]] bool Binary() const { return kind >= 4; }
    // Only P3 and P6 have three channels, because 3 % 3 and 6 % 3 are 0.
    [[nodiscard]] int Channels() const { return kind % 3 == 0 ? 3 : 1; }
    [[nodiscard]] bool BitMap() const { return kind == 1 || kind == 4; }
};

PnmHeader ReadHeader(ByteReader& r, TextScanner& text)
{
    PnmHeader h;
    if (r.Size() < 2)
        r.Fail(QStringLiteral("the file is too short for a header"));
    const std::uint8_t* magic = r.Take(2);
    if (magic[0] != 'P' || magic[1] < '1' || magic[1] > '6')
        r.Fail(QStringLiteral("the signature is missing"));
    h.kind = magic[1] - '0';
    const std::uint32_t width = text.Number("width");
    const std::uint32_t height = text.Number("height");
    // The declared size is checked while it is still unsigned, before it is narrowed to int.
    CheckDeclaredPicture(width, height, r.Size(), format_bounds::kNetpbm);
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    // Bit maps carry no largest sample value, so maxval stays 1.
    if (!h.BitMap()) {
        h.maxval = text.Number("largest sample value");
        if (h.maxval == 0 || h.maxval > 65535)
            r.Fail(QStringLiteral("the largest sample value %1 is not between 1 and 65535").arg(h.maxval));
    }
    if (h.Binary()) {
        // Exactly one white space character ends the header of a binary file.
        if (r.AtEnd())
            r.Truncated();
        if (!IsSpace(r.U8()))
            r.Fail(QStringLiteral("the header does not end in white space"));
    }
    return h;
}

QImage NewImage(const PnmHeader& h, QImage::Format format)
{
    QImage image = NewPixelImage(h.width, h.height, format);
    // A null image is taken to mean that the pixels could not be allocated.
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("Out of memory for a Netpbm picture of %1x%2").arg(h.width).arg(h.height));
    if (format == QImage::Format_Mono) {
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // 1 is black
    } else if (format == QImage::Format_Indexed8) {
        image.setColorTable(GreyPalette());
    }
    return image;
}

[[nodiscard]] std::uint8_t Scale(std::uint32_t value, std::uint32_t maxval)
{
    value = std::min(value, maxval);
    if (maxval == 255)
        return static_cast<std::uint8_t>(value);
    // Rounds value * 255 / maxval to the nearest integer. For example, with maxval 1023 and value
    // 512, (130560 + 511) / 1023 gives 128. With at most 65535 * 255, the product fits in 32 bits.
    return static_cast<std::uint8_t>((value * 255u + maxval / 2) / maxval);
}

// Gives every sample of the picture in order, from text or binary data.
class SampleSource {
public:
    SampleSource(ByteReader& r, TextScanner& text, const PnmHeader& h) : r_(r), text_(text), h_(h) {}
    [[nodiscard]] std::uint8_t Next()
    {
        if (!h_.Binary())
            return Scale(text_.Number("sample"), h_.maxval);
        // A maxval below 256 means one byte per sample; a larger one means two big-endian bytes.
        if (h_.maxval < 256)
            return Scale(r_.U8(), h_.maxval);
        return Scale(r_.U16BE(), h_.maxval);
    }

private:
    ByteReader& r_;
    TextScanner& text_;
    const PnmHeader& h_;
};

void CheckLength(const ByteReader& r, const PnmHeader& h)
{
    // The products are taken in 64 bits so that large dimensions cannot overflow.
    const std::uint64_t pixels = std::uint64_t(h.width) * std::uint64_t(h.height);
    std::uint64_t needed = 0;
    if (h.kind == 4)
        needed = (std::uint64_t(h.width) + 7) / 8 * std::uint64_t(h.height);
    else if (h.Binary())
        needed = pixels * std::uint64_t(h.Channels()) * (h.maxval < 256 ? 1 : 2);
    else // text: at least one character a sample
        needed = pixels * std::uint64_t(h.Channels());
    if (needed > r.Remaining())
        r.Fail(QStringLiteral("the file is too short for a %1x%2 picture").arg(h.width).arg(h.height));
}

QImage BitMap(ByteReader& r, TextScanner& text, const PnmHeader& h)
{
    QImage image = NewImage(h, QImage::Format_Mono);
    const std::size_t rowBytes = (std::size_t(h.width) + 7) / 8;
    for (int y = 0; y < h.height; ++y) {
        uchar* dst = image.scanLine(y);
        if (h.kind == 4) {
            // The P4 bytes are copied unchanged, because Format_Mono also keeps the most
            // significant bit first and gives index 1 to black.
            std::memcpy(dst, r.Take(rowBytes), rowBytes);
            continue;
        }
        // Text rows start cleared, so only the 1 bits need to be set.
        std::memset(dst, 0, rowBytes);
        for (int x = 0; x < h.width; ++x)
            if (text.Bit())
                dst[x / 8] = static_cast<uchar>(dst[x / 8] | (0x80 >> (x % 8)));
    }
    return image;
}
} // namespace

QImage ReadNetpbm(const QByteArray& data, NetpbmColour colour)
{
    ByteReader r(data, kFormat);
    TextScanner text(r);
    const PnmHeader h = ReadHeader(r, text);
    CheckLength(r, h);
    if (h.BitMap())
        return BitMap(r, text, h);
    SampleSource samples(r, text, h);
    if (h.Channels() == 1) {
        // Grey samples are written as indices into the GreyPalette colour table.
        QImage image = NewImage(h, QImage::Format_Indexed8);
        for (int y = 0; y < h.height; ++y) {
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < h.width; ++x)
                dst[x] = samples.Next();
        }
        return image;
    }
    const bool wide = colour == NetpbmColour::Rgb32;
    QImage image = NewImage(h, wide ? QImage::Format_RGB32 : QImage::Format_BGR888);
    const auto rowBytes = static_cast<std::uint64_t>(h.width) * 3;
    for (int y = 0; y < h.height; ++y) {
        uchar* dst = image.scanLine(y);
        // Binary 8-bit samples, the common case, are taken a row at a time.
        const std::uint8_t* src = h.Binary() && h.maxval == 255 ? r.Take(rowBytes) : nullptr;
        for (int x = 0; x < h.width; ++x) {
            // The three separate statements keep the red, green, blue order in which Next consumes
            // the samples.
            const std::uint8_t red = src ? src[3 * x] : samples.Next();
            const std::uint8_t green = src ? src[3 * x + 1] : samples.Next();
            const std::uint8_t blue = src ? src[3 * x + 2] : samples.Next();
            // RGB32 stores each pixel as one 32-bit qRgb. BGR888 stores the bytes blue, green, red
            // in memory order.
            if (wide) {
                reinterpret_cast<QRgb*>(dst)[x] = qRgb(red, green, blue);
            } else {
                dst[3 * x] = blue;
                dst[3 * x + 1] = green;
                dst[3 * x + 2] = red;
            }
        }
    }
    return image;
}

std::unique_ptr<TGraphic> TPPMGraphic::Clone() const
{
    // The copy is a new TPPMGraphic, filled through AssignBitmap.
    auto copy = std::make_unique<TPPMGraphic>();
    copy->AssignBitmap(*this);
    return copy;
}

// Uses the default Bgr24 layout for pixel maps.
void TPPMGraphic::LoadFromStream(QIODevice& stream) { SetImage(ReadNetpbm(StreamBytes(stream))); }

void TPPMGraphic::LoadFromStreamFor32Bits(QIODevice& stream)
{
    SetImage(ReadNetpbm(StreamBytes(stream), NetpbmColour::Rgb32));
}
