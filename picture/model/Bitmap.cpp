/*
 * Keeps a bitmap's pixels in image_, with its pixel format, transparency and nominal size beside
 * it; each change ends in Changed(). Width and height come from the image while it has pixels,
 * else from width_ and height_, so one side may be zero. Sizing, format changes and assignment
 * rebuild image_, while SetImage and SetImageKeepingAlpha take outside images. The canvas made in
 * the constructor paints through the same image.
 */
#include "Bitmap.h"

#include "Error.h"
#include "FileIO.h"
#include "PixelMemory.h"
#include "picture/model/dib/Bmp.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainter>
#include <cstring>

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(*this)) {}

TBitmap::~TBitmap()
{
    // A large picture let go may leave the process more free memory than
    // it keeps for reuse: the excess goes back at once.
    constexpr qsizetype kLargePicture = qsizetype{8} << 20;
    // The size is taken before image_ is emptied, since an emptied image reports zero bytes.
    const bool large = image_.sizeInBytes() >= kLargePicture;
    image_ = QImage();
    if (large)
        ReturnFreedMemoryBeyondKept();
}

void TBitmap::SetSize(int w, int h)
{
    // Negative sizes count as zero; a zero side drops the pixels but keeps both sides in width_
    // and height_.
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == Width() && h == Height())
        return;
    width_ = w;
    height_ = h;
    if (w == 0 || h == 0) {
        image_ = QImage();
        Changed();
        return;
    }
    // A bitmap without pixels takes the layout of pixelFormat_; one with pixels keeps its own
    // layout.
    const QImage::Format format = image_.isNull() ? ImageFormatFor(pixelFormat_) : image_.format();
    QImage sized = NewPixelImage(w, h, format);
    if (sized.isNull())
        throw EPictureError(QStringLiteral("Out of memory for a bitmap of %1x%2").arg(w).arg(h));
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        QList<QRgb> table = image_.colorTable();
        // A palette image without a table gets black and white when mono, or a single white entry
        // at 8 bits.
        if (table.isEmpty())
            table = format == QImage::Format_Mono ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                                  : QList<QRgb>{qRgb(255, 255, 255)};
        sized.setColorTable(table);
    }
    // The whole new image is filled first and the old rows copied over it, so only the added area
    // keeps the brush colour.
    sized.fill(ToQColor(canvas_->Brush.Color));
    if (!image_.isNull()) {
        const int rows = std::min(h, image_.height());
        const int cols = std::min(w, image_.width());
        // Mono packs eight pixels to a byte, so a width cut inside a byte is copied pixel by
        // pixel; other layouts copy whole bytes, e.g. 100 columns at 32 bits copy 400 bytes per
        // row.
        if (format == QImage::Format_Mono) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x)
                    sized.setPixel(x, y, image_.pixelIndex(x, y));
        } else {
            const qsizetype bytes = static_cast<qsizetype>(cols) * image_.depth() / 8;
            for (int y = 0; y < rows; ++y)
                std::memcpy(sized.scanLine(y), image_.constScanLine(y), static_cast<size_t>(bytes));
        }
    }
    image_ = std::move(sized);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat pf)
{
    if (pf == pixelFormat_)
        return;
    pixelFormat_ = pf;
    if (!image_.isNull()) {
        const QImage::Format target = ImageFormatFor(pf);
        if (pf == pf4bit) {
            // Threshold dithering to 8-bit indices may keep more than 16 colours; the image is
            // then requantized through 32 bits onto a fixed 16-entry palette.
            image_ = image_.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            if (image_.colorCount() > 16)
                image_ = image_.convertToFormat(QImage::Format_RGB32)
                             .convertToFormat(QImage::Format_Indexed8,
                                              QList<QRgb>{
                                                  qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0),
                                                  qRgb(0, 0, 128), qRgb(128, 0, 128), qRgb(0, 128, 128),
                                                  qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),
                                                  qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                                                  qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)});
        } else if (image_.format() != target) {
            image_ = image_.convertToFormat(target);
        }
    }
    // Fires for an empty bitmap too; there the new format only takes effect at its next sizing.
    Changed();
}

TColor TBitmap::TransparentColor() const
{
    if (transparentMode_ == tmFixed)
        return transparentColor_;
    if (image_.isNull())
        return clNone;
    // In auto mode the colour is the bottom-left pixel's.
    return ColorFromRgb(image_.pixel(0, image_.height() - 1));
}

void TBitmap::SetTransparentColor(TColor c)
{
    transparentColor_ = c;
    transparentMode_ = tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode)
{
    if (mode == transparentMode_)
        return;
    transparentMode_ = mode;
    // Only entering auto mode forgets the fixed colour; going to fixed keeps whatever was set.
    if (mode == tmAuto)
        transparentColor_ = clNone;
    Changed();
}

void TBitmap::SetPalette(const QList<QRgb>& palette)
{
    // Only palette layouts carry a colour table; other bitmaps ignore the call and fire no change.
    if (image_.format() == QImage::Format_Indexed8 || image_.format() == QImage::Format_Mono) {
        image_.setColorTable(palette);
        Changed();
    }
}

uchar* TBitmap::ScanLine(int y)
{
    // Rows outside 0 to Height()-1 throw instead of reaching QImage.
    if (y < 0 || y >= Height())
        throw EPictureError(QStringLiteral("Scan line index out of range"));
    return image_.scanLine(y);
}

const uchar* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= Height())
        throw EPictureError(QStringLiteral("Scan line index out of range"));
    return image_.constScanLine(y);
}

void TBitmap::SetImage(QImage image)
{
    TPixelFormat pf = PixelFormatOf(image);
    // Layouts with no pixel format of their own, and ARGB32, whose alpha this path does not keep,
    // become RGB32.
    if (pf == pfCustom || image.format() == QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
        pf = pf32bit;
    }
    width_ = image.width();
    height_ = image.height();
    image_ = std::move(image);
    pixelFormat_ = pf;
    Changed();
}

void TBitmap::SetImageKeepingAlpha(QImage image)
{
    if (!image.hasAlphaChannel()) {
        SetImage(std::move(image));
        return;
    }
    // Any alpha layout, premultiplied ones included, is held as straight ARGB32, which is what
    // HasAlphaChannel tests for.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    width_ = image.width();
    height_ = image.height();
    image_ = std::move(image);
    pixelFormat_ = pf32bit;
    Changed();
}

QImage TBitmap::MaskedImage() const
{
    QImage masked = image_.convertToFormat(QImage::Format_ARGB32);
    // Only colour bits are compared, so pixels whose red, green and blue equal the key's, whatever
    // their alpha, become 0, fully transparent.
    const QRgb key = ToQRgb(TransparentColor()) & 0x00FFFFFFu;
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == key)
                row[x] = 0;
    }
    return masked;
}

void TBitmap::Draw(QPainter& painter, const QRect& dest) const
{
    if (image_.isNull())
        return;
    if (Transparent())
        painter.drawImage(dest, MaskedImage());
    else
        painter.drawImage(dest, image_);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    copy->AssignBitmap(*this);
    return copy;
}

void TBitmap::AssignBitmap(const TBitmap& source)
{
    // Self-assignment returns at once, without firing Changed.
    if (&source == this)
        return;
    image_ = source.image_;
    width_ = source.width_;
    height_ = source.height_;
    pixelFormat_ = source.pixelFormat_;
    transparentColor_ = source.transparentColor_;
    transparentMode_ = source.transparentMode_;
    // Qualified so that TGraphic's own setter runs rather than an override.
    TGraphic::SetTransparent(source.Transparent());
    Changed();
}

void TBitmap::Assign(const TGraphic& source)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        AssignBitmap(*bitmap);
        return;
    }
    // Another kind: its pixels over white, in 32 bits, with its palette and flag.
    QImage converted;
    // An empty source leaves a null image, so the bitmap becomes 0 x 0.
    if (!source.Empty()) {
        converted = NewPixelImage(source.Width(), source.Height(), QImage::Format_RGB32);
        if (converted.isNull())
            throw EPictureError(QStringLiteral("Out of memory for a bitmap of %1x%2")
                                    .arg(source.Width())
                                    .arg(source.Height()));
        converted.fill(Qt::white);
        QPainter painter(&converted);
        // The source is drawn over white, so its transparent parts end up white here.
        source.Draw(painter, converted.rect());
    }
    width_ = converted.width();
    height_ = converted.height();
    image_ = std::move(converted);
    pixelFormat_ = pf32bit;
    // Transparency returns to auto mode; only the transparent flag is taken from the source.
    transparentMode_ = tmAuto;
    transparentColor_ = clNone;
    TGraphic::SetTransparent(source.Transparent());
    Changed();
}

void TBitmap::LoadFromStream(QIODevice& stream)
{
    // StreamBytes reads from the stream's current position; the decoded image goes through
    // SetImage, so its layout decides the pixel format.
    SetImage(ReadBmp(StreamBytes(stream)));
}

void TBitmap::SaveToStream(QIODevice& stream) const
{
    // Only image_ is handed to WriteBmp; the transparent mode and colour are not.
    WriteBmp(image_, stream);
}
