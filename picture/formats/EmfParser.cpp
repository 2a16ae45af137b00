/*
 * Turns enhanced metafile bytes into a MetafileScript of drawing commands. ParseEmf checks the
 * header, derives pixels per millimetre and the picture size from it, and checks that size against
 * limits. It then walks the records after the header, handing each record's own byte view to one
 * EmfDecoder. EmfDecoder::Record reads the fields of the types it knows and appends meta::
 * commands to the script in record order. The decoder keeps a running pixel total over all bitmaps
 * of the file.
 */
#include "EmfParser.h"

#include "EmfRecords.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/dib/Dib.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <bit>
#include <cmath>

namespace {
// Passed to every ByteReader and to FailFormat to name the format.
constexpr const char* kFormat = "EMF";
// ParseEmf also requires the header size to be a multiple of 4 and no larger than the file.
constexpr std::uint32_t kMinHeaderSize = 88;
// Wider pens are damage; capping them keeps the painter within its range.
constexpr double kMaxPenWidth = 1 << 20;

// A rectangle as four signed 32-bit values, in the order they are stored.
struct Bounds {
    std::int32_t left, top, right, bottom;
};

Bounds ReadRect(ByteReader& r)
{
    Bounds b{};
    b.left = r.I32LE();
    b.top = r.I32LE();
    b.right = r.I32LE();
    b.bottom = r.I32LE();
    return b;
}

// The width is right minus left, so left 10 and right 30 give a width of 20.
QRectF BoxOf(const Bounds& b) { return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom)); }

// Reading x into its own variable fixes the order of the two 32-bit reads.
QPointF ReadPointL(ByteReader& r)
{
    const double x = r.I32LE();
    return {x, double(r.I32LE())};
}

QPointF ReadPointS(ByteReader& r)
{
    const double x = r.I16LE();
    return {x, double(r.I16LE())};
}

// count points of 16 or 32 bits, after checking that the record holds them.
QPolygonF ReadPoints(ByteReader& r, std::uint64_t count, bool small)
{
    // count is below 2^32, so count * 8 cannot overflow 64 bits. The check comes before reserve,
    // so a false count cannot size a huge allocation.
    if (count * (small ? 4 : 8) > r.Remaining())
        r.Fail(QStringLiteral("a record declares %1 points but is too short for them").arg(count));
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::uint64_t i = 0; i < count; ++i)
        points.push_back(small ? ReadPointS(r) : ReadPointL(r));
    return points;
}

// Six little-endian 32-bit floats in QTransform order: m11, m12, m21, m22, dx, dy. All six are
// always read, so the reader ends at the same place whether or not the transform is kept. A NaN or
// infinity drops the record.
std::optional<QTransform> ReadXform(ByteReader& r)
{
    float v[6];
    for (float& f : v)
        f = std::bit_cast<float>(r.U32LE());
    for (float f : v)
        if (!std::isfinite(f))
            return std::nullopt;
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The DIB a bitmap record carries at the given offsets from its start.
QImage RecordDib(const ByteReader& record, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
                 std::uint32_t cbBits)
{
    // Offsets count from the record's start. The sums are taken in 64 bits, so an offset of
    // 0xFFFFFFF0 with a size of 0x20 cannot wrap to 0x10 and pass.
    const std::uint64_t size = record.Size();
    if (std::uint64_t(offBmi) + cbBmi > size || std::uint64_t(offBits) + cbBits > size)
        record.Fail(QStringLiteral("a bitmap lies outside its record"));
    const QByteArrayView data = record.Data();
    return DecodeDib(data.sliced(offBmi, cbBmi), data.sliced(offBits, cbBits));
}

// Decodes one record at a time into script_ commands. Its only state besides the script is the
// pixel count of the bitmaps seen so far.
class EmfDecoder {
public:
    explicit EmfDecoder(MetafileScript& script) : script_(script) {}

    // bytes is the whole record, so the 8-byte type and size fields are skipped first. Each case
    // reads its fields in stored order, and types without a case add nothing.
    void Record(std::uint32_t type, QByteArrayView bytes)
    {
        ByteReader r(bytes, kFormat);
        r.Skip(8);
        switch (type) {
        case EMR_POLYBEZIER: Poly(r, meta::Poly::Kind::Bezier, false); break;
        case EMR_POLYGON: Poly(r, meta::Poly::Kind::Polygon, false); break;
        case EMR_POLYLINE: Poly(r, meta::Poly::Kind::Polyline, false); break;
        case EMR_POLYBEZIERTO: Poly(r, meta::Poly::Kind::BezierTo, false); break;
        case EMR_POLYLINETO: Poly(r, meta::Poly::Kind::PolylineTo, false); break;
        case EMR_POLYBEZIER16: Poly(r, meta::Poly::Kind::Bezier, true); break;
        case EMR_POLYGON16: Poly(r, meta::Poly::Kind::Polygon, true); break;
        case EMR_POLYLINE16: Poly(r, meta::Poly::Kind::Polyline, true); break;
        case EMR_POLYBEZIERTO16: Poly(r, meta::Poly::Kind::BezierTo, true); break;
        case EMR_POLYLINETO16: Poly(r, meta::Poly::Kind::PolylineTo, true); break;
        case EMR_POLYPOLYLINE: PolyPoly(r, false, false); break;
        case EMR_POLYPOLYGON: PolyPoly(r, true, false); break;
        case EMR_POLYPOLYLINE16: PolyPoly(r, false, true); break;
        case EMR_POLYPOLYGON16: PolyPoly(r, true, true); break;
        // The extent is stored as a point and kept as a size.
        case EMR_SETWINDOWEXTEX: {
            const QPointF p = ReadPointL(r);
            Add(meta::SetWindowExt{QSizeF(p.x(), p.y())});
            break;
        }
        case EMR_SETWINDOWORGEX: Add(meta::SetWindowOrg{ReadPointL(r)}); break;
        case EMR_SETVIEWPORTEXTEX: {
            const QPointF p = ReadPointL(r);
            Add(meta::SetViewportExt{QSizeF(p.x(), p.y())});
            break;
        }
        case EMR_SETVIEWPORTORGEX: Add(meta::SetViewportOrg{ReadPointL(r)}); break;
        case EMR_SETMAPMODE: Add(meta::SetMapMode{static_cast<int>(r.U32LE())}); break;
        case EMR_SETBKMODE: Add(meta::SetBkMode{static_cast<int>(r.U32LE())}); break;
        case EMR_SETPOLYFILLMODE: Add(meta::SetPolyFillMode{static_cast<int>(r.U32LE())}); break;
        case EMR_SETTEXTALIGN: Add(meta::SetTextAlign{r.U32LE()}); break;
        case EMR_SETTEXTCOLOR: Add(meta::SetTextColor{FromColorRef(r.U32LE())}); break;
        case EMR_SETBKCOLOR: Add(meta::SetBkColor{FromColorRef(r.U32LE())}); break;
        case EMR_MOVETOEX: Add(meta::MoveTo{ReadPointL(r)}); break;
        case EMR_LINETO: Add(meta::LineTo{ReadPointL(r)}); break;
        case EMR_SAVEDC: Add(meta::SaveDC{}); break;
        case EMR_RESTOREDC: Add(meta::RestoreDC{r.I32LE()}); break;
        case EMR_SETWORLDTRANSFORM:
            if (const auto t = ReadXform(r))
                Add(meta::SetWorldTransform{*t});
            break;
        case EMR_MODIFYWORLDTRANSFORM:
            if (const auto t = ReadXform(r))
                Add(meta::ModifyWorldTransform{*t, static_cast<int>(r.U32LE())});
            break;
        case EMR_SELECTOBJECT: Add(meta::SelectObject{r.U32LE()}); break;
        case EMR_DELETEOBJECT: Add(meta::DeleteObject{r.U32LE()}); break;
        case EMR_CREATEPEN: {
            const std::uint32_t slot = r.U32LE();
            MetaObject o;
            o.kind = MetaObject::Kind::Pen;
            o.pen.style = static_cast<int>(r.U32LE());
            // Negative widths become positive, e.g. -5 becomes 5.
            o.pen.width = std::min(std::abs(double(r.I32LE())), kMaxPenWidth);
            (void)r.I32LE();
            o.pen.color = FromColorRef(r.U32LE());
            Add(meta::CreateObject{slot, o});
            break;
        }
        case EMR_EXTCREATEPEN: {
            const std::uint32_t slot = r.U32LE();
            r.Skip(16); // pattern bitmap offsets
            MetaObject o;
            o.kind = MetaObject::Kind::Pen;
            const std::uint32_t style = r.U32LE();
            // Only the low four bits of the style are kept as the pen style.
            o.pen.style = static_cast<int>(style & 0x0F);
            const std::uint32_t width = r.U32LE();
            // Cosmetic pens are one device pixel wide whatever they say.
            o.pen.width = (style & 0x00010000u) != 0 ? std::min(double(width), kMaxPenWidth) : 0.0;
            (void)r.U32LE(); // brush style
            o.pen.color = FromColorRef(r.U32LE());
            Add(meta::CreateObject{slot, o});
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const std::uint32_t slot = r.U32LE();
            MetaObject o;
            o.kind = MetaObject::Kind::Brush;
            o.brush.style = static_cast<int>(r.U32LE());
            o.brush.color = FromColorRef(r.U32LE());
            o.brush.hatch = static_cast<int>(r.U32LE());
            // Brush styles other than 0, 1 and 2 become 0.
            if (o.brush.style != 0 && o.brush.style != 1 && o.brush.style != 2)
                o.brush.style = 0;
            Add(meta::CreateObject{slot, o});
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: Font(r); break;
        case EMR_CREATEPALETTE:
        case EMR_CREATEMONOBRUSH:
        // Only the slot is read; an empty MetaObject still occupies it.
        case EMR_CREATEDIBPATTERNBRUSHPT: Add(meta::CreateObject{r.U32LE(), MetaObject{}}); break;
        case EMR_ELLIPSE: Add(meta::Shape{meta::Shape::Kind::Ellipse, BoxOf(ReadRect(r)), {}}); break;
        case EMR_RECTANGLE: Add(meta::Shape{meta::Shape::Kind::Rectangle, BoxOf(ReadRect(r)), {}}); break;
        case EMR_ROUNDRECT: {
            const QRectF box = BoxOf(ReadRect(r));
            const QPointF corner = ReadPointL(r);
            Add(meta::Shape{meta::Shape::Kind::RoundRect, box, QSizeF(corner.x(), corner.y())});
            break;
        }
        case EMR_EXTTEXTOUTW: Text(r); break;
        case EMR_BITBLT:
        // Only the stretch variant stores its own source size.
        case EMR_STRETCHBLT: Blt(r, type == EMR_STRETCHBLT); break;
        case EMR_STRETCHDIBITS: StretchDiBits(r); break;
        case EMR_SETDIBITSTODEVICE: SetDiBitsToDevice(r); break;
        case EMR_ARC: ArcRecord(r, meta::Arc::Kind::Arc); break;
        case EMR_ARCTO: ArcRecord(r, meta::Arc::Kind::ArcTo); break;
        case EMR_CHORD: ArcRecord(r, meta::Arc::Kind::Chord); break;
        case EMR_PIE: ArcRecord(r, meta::Arc::Kind::Pie); break;
        case EMR_INTERSECTCLIPRECT:
            Add(meta::Clip{meta::Clip::Mode::Intersect, {BoxOf(ReadRect(r))}, false});
            break;
        case EMR_EXCLUDECLIPRECT: Add(meta::Clip{meta::Clip::Mode::Exclude, {BoxOf(ReadRect(r))}, false}); break;
        case EMR_EXTSELECTCLIPRGN: ClipRegion(r); break;
        case EMR_BEGINPATH: Add(meta::PathCommand{meta::PathCommand::Kind::Begin}); break;
        case EMR_ENDPATH: Add(meta::PathCommand{meta::PathCommand::Kind::End}); break;
        case EMR_CLOSEFIGURE: Add(meta::PathCommand{meta::PathCommand::Kind::CloseFigure}); break;
        case EMR_FILLPATH: Add(meta::PathCommand{meta::PathCommand::Kind::Fill}); break;
        case EMR_STROKEANDFILLPATH: Add(meta::PathCommand{meta::PathCommand::Kind::StrokeAndFill}); break;
        case EMR_STROKEPATH: Add(meta::PathCommand{meta::PathCommand::Kind::Stroke}); break;
        case EMR_ABORTPATH: Add(meta::PathCommand{meta::PathCommand::Kind::Abort}); break;
        default: break; // records that do not change what this player draws
        }
    }

private:
    template <class C>
    void Add(C command)
    {
        script_.commands.emplace_back(std::move(command));
    }

    // The total covers every image of the metafile, so many small bitmaps are limited together.
    // The 64-bit product cannot overflow for int sizes.
    void AddImage(const QRectF& dest, QImage image, const QRectF& source, std::uint32_t rop)
    {
        pixels_ += std::uint64_t(image.width()) * std::uint64_t(image.height());
        if (pixels_ > std::uint64_t(kMaxPicturePixels))
            FailFormat(kFormat, QStringLiteral("the bitmaps of the metafile hold more than %1 pixels").arg(kMaxPicturePixels));
        Add(meta::Image{dest, std::move(image), source, rop});
    }

    void ArcRecord(ByteReader& r, meta::Arc::Kind kind)
    {
        const QRectF box = BoxOf(ReadRect(r));
        // The order of reads is the box, then the start point, then the end point.
        const QPointF start = ReadPointL(r);
        Add(meta::Arc{kind, box, start, ReadPointL(r)});
    }

    // Region modes 1 (and) and 5 (copy; without a region: no clip) are kept.
    void ClipRegion(ByteReader& r)
    {
        // size is the byte count of the region data that follows; a mode other than 1 or 5 ignores
        // the record.
        const std::uint32_t size = r.U32LE();
        const std::uint32_t mode = r.U32LE();
        if (mode != 1 && mode != 5)
            return;
        // A copy without a region is recorded as a replace with no boxes, and an and without one
        // adds nothing.
        if (size == 0) {
            if (mode == 5)
                Add(meta::Clip{meta::Clip::Mode::Replace, {}, true});
            return;
        }
        // The region reader sees only size bytes, so its reads cannot run into the next record.
        ByteReader region(r.TakeView(size), kFormat);
        const std::uint32_t headerSize = region.U32LE();
        (void)region.U32LE(); // type
        const std::uint32_t count = region.U32LE();
        // The rectangles start after the region header, which is taken as at least 32 bytes: the
        // four 32-bit fields and a bounds rectangle.
        region.Seek(std::max<std::uint32_t>(headerSize, 32));
        // Each rectangle takes 16 bytes; the count is checked before reserve uses it.
        if (std::uint64_t(count) * 16 > region.Remaining())
            region.Fail(QStringLiteral("a clip region declares %1 rectangles but is too short for them").arg(count));
        meta::Clip clip{mode == 5 ? meta::Clip::Mode::Replace : meta::Clip::Mode::Intersect, {}, true};
        clip.boxes.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            clip.boxes.push_back(BoxOf(ReadRect(region)));
        // A region with no rectangles adds nothing.
        if (!clip.boxes.empty())
            Add(std::move(clip));
    }

    void Poly(ByteReader& r, meta::Poly::Kind kind, bool small)
    {
        // The bounds are skipped because the points themselves are drawn.
        r.Skip(16); // bounds
        const std::uint32_t count = r.U32LE();
        Add(meta::Poly{kind, ReadPoints(r, count, small)});
    }

    void PolyPoly(ByteReader& r, bool closed, bool small)
    {
        r.Skip(16);
        const std::uint32_t polygons = r.U32LE();
        const std::uint32_t total = r.U32LE();
        // Each polygon's count takes 4 bytes; checking first keeps a false count from sizing the
        // vector.
        if (std::uint64_t(polygons) * 4 > r.Remaining())
            r.Fail(QStringLiteral("a record declares %1 polygons but is too short for them").arg(polygons));
        std::vector<std::uint32_t> counts(polygons);
        std::uint64_t sum = 0;
        for (std::uint32_t& c : counts) {
            c = r.U32LE();
            sum += c;
        }
        // The sum is 64-bit, so many large counts cannot wrap to equal total.
        if (sum != total)
            r.Fail(QStringLiteral("the polygons' point counts do not add up to %1").arg(total));
        const QPolygonF all = ReadPoints(r, total, small);
        meta::PolyPoly command{closed, {}};
        qsizetype at = 0;
        // Points are split in order: counts 3 and 4 with total 7 give points 0-2 and 3-6.
        for (std::uint32_t c : counts) {
            command.polygons.push_back(all.mid(at, c));
            at += c;
        }
        Add(std::move(command));
    }

    void Font(ByteReader& r)
    {
        const std::uint32_t slot = r.U32LE();
        MetaObject o;
        o.kind = MetaObject::Kind::Font;
        o.font.height = r.I32LE();
        (void)r.I32LE(); // width
        // Escapement is in tenths of a degree and reduced below a full turn: 4500 becomes 900, and
        // -4500 becomes -900, since % keeps the sign.
        o.font.escapement = r.I32LE() % 3600;
        (void)r.I32LE(); // orientation
        o.font.weight = r.I32LE();
        o.font.italic = r.U8() != 0;
        o.font.underline = r.U8() != 0;
        o.font.strikeOut = r.U8() != 0;
        r.Skip(5); // character set, precisions, quality, pitch and family
        // The face name is at most 32 UTF-16 units, fewer when the record is shorter, and stops at
        // the first zero.
        const std::uint64_t chars = std::min<std::uint64_t>(32, r.Remaining() / 2);
        for (std::uint64_t i = 0; i < chars; ++i) {
            const char16_t c = r.U16LE();
            if (c == 0)
                break;
            o.font.face.append(QChar(c));
        }
        Add(meta::CreateObject{slot, o});
    }

    void Text(ByteReader& r)
    {
        // After the skip come the reference point, the character count, the string offset (from
        // the record's start), the options and the clipping rectangle.
        r.Skip(16 + 12); // bounds, graphics mode, scales
        const QPointF at = ReadPointL(r);
        const std::uint32_t chars = r.U32LE();
        const std::uint32_t offString = r.U32LE();
        const std::uint32_t options = r.U32LE();
        const Bounds box = ReadRect(r);
        // Checked in 64 bits against the whole record, since the offset counts from its start
        // rather than from the reader's position.
        if (std::uint64_t(offString) + std::uint64_t(chars) * 2 > r.Size())
            r.Fail(QStringLiteral("a text lies outside its record"));
        meta::Text command{at, {}, std::nullopt};
        if (options & 0x0002) // ETO_OPAQUE
            command.opaqueBox = BoxOf(box);
        if ((options & 0x0010) == 0) { // glyph indices cannot be shown as text
            // A second reader over the whole record, so the string can be anywhere in it.
            ByteReader s(r.Data(), kFormat);
            s.Seek(offString);
            for (std::uint32_t i = 0; i < chars; ++i)
                command.text.append(QChar(char16_t(s.U16LE())));
        }
        // The command is added even without text, so an opaque box still reaches the script.
        Add(std::move(command));
    }

    // The fields are the destination, raster operation, source origin, a skipped transform and
    // colour, the palette usage, the bitmap offsets and sizes, and for stretches the source size.
    // Without a bitmap the record becomes a pattern fill by its raster operation.
    void Blt(ByteReader& r, bool stretch)
    {
        r.Skip(16);
        const double x = r.I32LE(), y = r.I32LE(), cx = r.I32LE(), cy = r.I32LE();
        const std::uint32_t rop = r.U32LE();
        const double xSrc = r.I32LE(), ySrc = r.I32LE();
        r.Skip(24 + 4); // source transform, background colour
        const std::uint32_t usage = r.U32LE();
        const std::uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
        // Without stretching, the source has the destination's size.
        double cxSrc = cx, cySrc = cy;
        if (stretch) {
            cxSrc = r.I32LE();
            cySrc = r.I32LE();
        }
        const QRectF dest(x, y, cx, cy);
        if (cbBmi == 0) {
            Add(meta::PatBlt{dest, rop});
            return;
        }
        if (usage != 0)
            return; // colours from a palette this player does not keep
        AddImage(dest, RecordDib(r, offBmi, cbBmi, offBits, cbBits), QRectF(xSrc, ySrc, cxSrc, cySrc), rop);
    }

    // The same fields as Blt, but stored in a different order, with the destination size last.
    void StretchDiBits(ByteReader& r)
    {
        r.Skip(16);
        const double x = r.I32LE(), y = r.I32LE();
        const double xSrc = r.I32LE(), ySrc = r.I32LE(), cxSrc = r.I32LE(), cySrc = r.I32LE();
        const std::uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
        const std::uint32_t usage = r.U32LE();
        const std::uint32_t rop = r.U32LE();
        const double cx = r.I32LE(), cy = r.I32LE();
        const QRectF dest(x, y, cx, cy);
        if (cbBmi == 0) {
            Add(meta::PatBlt{dest, rop});
            return;
        }
        if (usage != 0)
            return;
        QImage image = RecordDib(r, offBmi, cbBmi, offBits, cbBits);
        // Source rows count from the bottom in a bottom-up bitmap.
        const double top = DibIsBottomUp(r.Data().sliced(offBmi)) ? image.height() - ySrc - cySrc : ySrc;
        AddImage(dest, std::move(image), QRectF(xSrc, top, cxSrc, cySrc), rop);
    }

    // Copies without stretching, always with kSrcCopy. Without a bitmap, or with palette colours,
    // it adds nothing.
    void SetDiBitsToDevice(ByteReader& r)
    {
        r.Skip(16);
        const double x = r.I32LE(), y = r.I32LE();
        const double xSrc = r.I32LE(), ySrc = r.I32LE(), cx = r.I32LE(), cy = r.I32LE();
        const std::uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
        const std::uint32_t usage = r.U32LE();
        const std::uint32_t startScan = r.U32LE();
        (void)r.U32LE(); // scan lines present: the bitmap's own height says it
        if (cbBmi == 0 || usage != 0)
            return;
        QImage image = RecordDib(r, offBmi, cbBmi, offBits, cbBits);
        // The record's rows are scan lines startScan and up of a taller bottom-up bitmap.
        const bool bottomUp = DibIsBottomUp(r.Data().sliced(offBmi));
        // ySrc counts in the taller bitmap, so startScan is subtracted first. Example: image
        // height 50, startScan 100, ySrc 120, cy 10 give 50 - 20 - 10 = 20 when bottom-up and 20
        // when top-down.
        const double top = bottomUp ? image.height() - (ySrc - startScan) - cy : ySrc - startScan;
        AddImage(QRectF(x, y, cx, cy), std::move(image), QRectF(xSrc, top, cx, cy), kSrcCopy);
    }

    // The script belongs to the caller and must outlive the decoder.
    MetafileScript& script_;
    std::uint64_t pixels_ = 0;
};

// Reference device pixels per millimetre along one axis, from the header.
double PixelsPerMm(std::int32_t pixels, std::int32_t millimetres, std::int32_t micrometres)
{
    if (pixels > 0 && micrometres > 0)
        return double(pixels) * 1000.0 / micrometres;
    if (pixels > 0 && millimetres > 0)
        return double(pixels) / millimetres;
    return 96 / 25.4;
}
} // namespace

bool LooksLikeEmf(QByteArrayView data)
{
    // 44 bytes reach the signature, which occupies bytes 40 to 43; the record type is at 0.
    if (data.size() < 44)
        return false;
    ByteReader r(data, kFormat);
    const std::uint32_t type = r.U32LE();
    r.Seek(40);
    return type == EMR_HEADER && r.U32LE() == kEmfSignature;
}

// Reads the header, sizes the picture from the frame or else the bounds, then decodes records
// until EMR_EOF or the end of the data.
MetafileScript ParseEmf(QByteArrayView data)
{
    ByteReader r(data, kFormat);
    if (!LooksLikeEmf(data))
        r.Fail(QStringLiteral("no enhanced metafile header"));
    (void)r.U32LE();
    const std::uint32_t headerSize = r.U32LE();
    if (headerSize < kMinHeaderSize || headerSize % 4 != 0 || headerSize > r.Size())
        r.Fail(QStringLiteral("header size %1 does not fit the file").arg(headerSize));
    const Bounds bounds = ReadRect(r);
    const Bounds frame = ReadRect(r);
    // From 72: the reference device in pixels, then in millimetres.
    r.Seek(72);
    const std::int32_t devW = r.I32LE(), devH = r.I32LE();
    const std::int32_t mmW = r.I32LE(), mmH = r.I32LE();
    std::int32_t umW = 0, umH = 0;
    // The micrometre size lies at bytes 100 to 107, so it is read only when the header reaches
    // byte 108.
    if (headerSize >= 108) {
        r.Seek(100);
        umW = r.I32LE();
        umH = r.I32LE();
    }

    MetafileScript script;
    script.pixelsPerMmX = PixelsPerMm(devW, mmW, umW);
    script.pixelsPerMmY = PixelsPerMm(devH, mmH, umH);
    // The frame (hundredths of a millimetre) on the reference device, whole pixels.
    const double left = std::round(frame.left * script.pixelsPerMmX / 100);
    const double top = std::round(frame.top * script.pixelsPerMmY / 100);
    // The subtraction is done in double, so it cannot overflow 32 bits.
    std::int64_t w = std::llround((double(frame.right) - frame.left) * script.pixelsPerMmX / 100);
    std::int64_t h = std::llround((double(frame.bottom) - frame.top) * script.pixelsPerMmY / 100);
    QRectF deviceFrame(left, top, double(w), double(h));
    // Example: bounds from 0 to 99 give a width of 100.
    if (w <= 0 || h <= 0) { // no usable frame: the bounds, which are inclusive pixels
        w = std::int64_t(bounds.right) - bounds.left + 1;
        h = std::int64_t(bounds.bottom) - bounds.top + 1;
        deviceFrame = QRectF(bounds.left, bounds.top, double(w), double(h));
    }
    // A frame of any size costs the header: bounded by what real metafiles
    // of this size declare, before a picture of the frame's size is made.
    CheckDeclaredPicture(w, h, static_cast<std::uint64_t>(data.size()), format_bounds::kMetafile);
    script.width = static_cast<int>(w);
    script.height = static_cast<int>(h);
    script.deviceFrame = deviceFrame;

    EmfDecoder decoder(script);
    r.Seek(headerSize);
    // The header counts as record 1, so the first record after it is numbered 2 in messages.
    int index = 1;
    while (!r.AtEnd()) {
        ++index;
        if (r.Remaining() < 8)
            r.Fail(QStringLiteral("record %1 is cut short").arg(index));
        const std::size_t start = r.Position();
        const std::uint32_t type = r.U32LE();
        const std::uint32_t size = r.U32LE();
        // size counts the 8 bytes already read, hence the + 8: with 100 bytes left, sizes up to
        // 108 are accepted.
        if (size < 8 || size % 4 != 0 || size > r.Remaining() + 8)
            r.Fail(QStringLiteral("record %1 declares %2 bytes, %3 are left").arg(index).arg(size).arg(r.Remaining() + 8));
        // The reader moves to the next record before decoding, so how much the decoder reads never
        // moves it.
        r.Seek(start + size);
        // Anything after EMR_EOF is ignored.
        if (type == EMR_EOF)
            break;
        // The decoder gets only this record's bytes, so its reads cannot reach other records.
        decoder.Record(type, data.sliced(static_cast<qsizetype>(start), size));
    }
    return script;
}
