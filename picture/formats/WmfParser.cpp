/*
 * Turns a Windows metafile's bytes into a MetafileScript. ParseWmf reads the optional placeable
 * header and the standard header, then walks the records and hands each record's parameter bytes
 * to WmfDecoder::Record, which appends one command to the script for each record the player draws.
 * The decoder remembers the first window origin and extent it sees; ParseWmf uses them as the
 * picture's size and initial window when no placeable header gave these. The decoder also keeps a
 * running pixel total across every embedded bitmap, so many small bitmaps are held to the same
 * limit as one large one.
 */
#include "WmfParser.h"

#include "EmfRecords.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/dib/Dib.h"
#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <cmath>

namespace {
constexpr const char* kFormat = "WMF";
// The standard header is 18 bytes, or 9 words. ParseWmf checks the header's own word count against
// this and then skips past the header by this amount.
constexpr int kHeaderSize = 18;

// Coordinates come as (y, x) in most records.
QPointF ReadYX(ByteReader& r)
{
    // The first word is y. Holding it in a local lets the point be built as (x, y) with x read
    // second, so words 10, 20 give the point (20, 10).
    const double y = r.I16LE();
    return {double(r.I16LE()), y};
}

QPointF ReadXY(ByteReader& r)
{
    // Reads in stored order, so words 10, 20 give (10, 20). Point arrays use this order, unlike
    // single coordinates.
    const double x = r.I16LE();
    return {x, double(r.I16LE())};
}

// bottom, right, top, left
QRectF ReadBox(ByteReader& r)
{
    // The declarators are initialised in order, so the four words are read as bottom, right, top,
    // left. Words 50, 40, 10, 0 give a box from (0, 10) to (40, 50).
    const double bottom = r.I16LE(), right = r.I16LE(), top = r.I16LE(), left = r.I16LE();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPolygonF ReadPoints(ByteReader& r, std::uint64_t count)
{
    // Each point takes 4 bytes, and the check comes before the reserve, so a large declared count
    // cannot allocate beyond the record. The largest count (from PolyPolygon's total, at most
    // 65535 × 65535) times 4 still fits in 64 bits.
    if (count * 4 > r.Remaining())
        r.Fail(QStringLiteral("a record declares %1 points but is too short for them").arg(count));
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::uint64_t i = 0; i < count; ++i)
        points.push_back(ReadXY(r));
    return points;
}

// Decodes one record at a time into commands appended to the borrowed script, which must outlive
// the decoder. Object records are all created at meta::kLowestFreeSlot.
class WmfDecoder {
public:
    explicit WmfDecoder(MetafileScript& script) : script_(script) {}

    // These are set only by the first SETWINDOWEXT and SETWINDOWORG records. Later ones still
    // become commands but leave these alone. ParseWmf reads them after the walk for a file without
    // a placeable header.
    std::optional<QSizeF> firstWindowExt;
    std::optional<QPointF> firstWindowOrg;

    // params holds only this record's bytes after its 6-byte size and function header. Because
    // each record gets a fresh reader over that view, no read here can reach into the next record.
    void Record(std::uint16_t function, QByteArrayView params)
    {
        ByteReader r(params, kFormat);
        switch (function) {
        case META_SETWINDOWORG: {
            const QPointF at = ReadYX(r);
            if (!firstWindowOrg)
                firstWindowOrg = at;
            Add(meta::SetWindowOrg{at});
            break;
        }
        // The extent is stored like a coordinate, y first, so words 300, 400 give an extent 400
        // wide and 300 high.
        case META_SETWINDOWEXT: {
            const QPointF e = ReadYX(r);
            if (!firstWindowExt)
                firstWindowExt = QSizeF(e.x(), e.y());
            Add(meta::SetWindowExt{QSizeF(e.x(), e.y())});
            break;
        }
        case META_SETVIEWPORTORG: Add(meta::SetViewportOrg{ReadYX(r)}); break;
        case META_SETVIEWPORTEXT: {
            const QPointF e = ReadYX(r);
            Add(meta::SetViewportExt{QSizeF(e.x(), e.y())});
            break;
        }
        case META_SETMAPMODE: Add(meta::SetMapMode{r.U16LE()}); break;
        case META_SETBKMODE: Add(meta::SetBkMode{r.U16LE()}); break;
        case META_SETPOLYFILLMODE: Add(meta::SetPolyFillMode{r.U16LE()}); break;
        case META_SETTEXTALIGN: Add(meta::SetTextAlign{r.U16LE()}); break;
        case META_SETTEXTCOLOR: Add(meta::SetTextColor{FromColorRef(r.U32LE())}); break;
        case META_SETBKCOLOR: Add(meta::SetBkColor{FromColorRef(r.U32LE())}); break;
        case META_SAVEDC: Add(meta::SaveDC{}); break;
        case META_RESTOREDC: Add(meta::RestoreDC{r.I16LE()}); break;
        case META_MOVETO: Add(meta::MoveTo{ReadYX(r)}); break;
        case META_LINETO: Add(meta::LineTo{ReadYX(r)}); break;
        case META_SELECTOBJECT: Add(meta::SelectObject{r.U16LE()}); break;
        case META_DELETEOBJECT: Add(meta::DeleteObject{r.U16LE()}); break;
        case META_CREATEPENINDIRECT: {
            MetaObject o;
            o.kind = MetaObject::Kind::Pen;
            o.pen.style = r.U16LE();
            // Only the magnitude of the width is kept. The word after it is read and discarded so
            // that the colour is read from the right place.
            o.pen.width = std::abs(r.I16LE());
            (void)r.I16LE();
            o.pen.color = FromColorRef(r.U32LE());
            Add(meta::CreateObject{meta::kLowestFreeSlot, o});
            break;
        }
        case META_CREATEBRUSHINDIRECT: {
            MetaObject o;
            o.kind = MetaObject::Kind::Brush;
            o.brush.style = r.U16LE();
            o.brush.color = FromColorRef(r.U32LE());
            o.brush.hatch = r.U16LE();
            // Any style outside 0 to 2 becomes 0, so the player only ever sees those three values.
            if (o.brush.style != 0 && o.brush.style != 1 && o.brush.style != 2)
                o.brush.style = 0;
            Add(meta::CreateObject{meta::kLowestFreeSlot, o});
            break;
        }
        case META_CREATEFONTINDIRECT: Font(r); break;
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_CREATEREGION:
        // Objects the player does not draw still add an empty MetaObject, so each create record
        // takes a slot just as the drawn kinds do.
        case META_DIBCREATEPATTERNBRUSH: Add(meta::CreateObject{meta::kLowestFreeSlot, MetaObject{}}); break;
        case META_RECTANGLE: Add(meta::Shape{meta::Shape::Kind::Rectangle, ReadBox(r), {}}); break;
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            // These records store the end point, then the start point, then the box, and the reads
            // follow that order.
            const QPointF end = ReadYX(r);
            const QPointF start = ReadYX(r);
            const meta::Arc::Kind kind = function == META_ARC   ? meta::Arc::Kind::Arc
                                         : function == META_PIE ? meta::Arc::Kind::Pie
                                                                : meta::Arc::Kind::Chord;
            Add(meta::Arc{kind, ReadBox(r), start, end});
            break;
        }
        case META_INTERSECTCLIPRECT: Add(meta::Clip{meta::Clip::Mode::Intersect, {ReadBox(r)}, false}); break;
        case META_EXCLUDECLIPRECT: Add(meta::Clip{meta::Clip::Mode::Exclude, {ReadBox(r)}, false}); break;
        case META_ELLIPSE: Add(meta::Shape{meta::Shape::Kind::Ellipse, ReadBox(r), {}}); break;
        case META_ROUNDRECT: {
            // The corner size comes before the box, height first, so words 8, 12 give QSizeF(12,
            // 8).
            const double ch = r.I16LE(), cw = r.I16LE();
            Add(meta::Shape{meta::Shape::Kind::RoundRect, ReadBox(r), QSizeF(cw, ch)});
            break;
        }
        case META_POLYGON: {
            const std::uint16_t count = r.U16LE();
            Add(meta::Poly{meta::Poly::Kind::Polygon, ReadPoints(r, count)});
            break;
        }
        case META_POLYLINE: {
            const std::uint16_t count = r.U16LE();
            Add(meta::Poly{meta::Poly::Kind::Polyline, ReadPoints(r, count)});
            break;
        }
        case META_POLYPOLYGON: PolyPolygon(r); break;
        case META_TEXTOUT: {
            // The string is padded to an even length: a 5-byte string has one pad byte before its
            // (y, x) position, and a 4-byte string has none.
            const std::uint16_t length = r.U16LE();
            const QByteArrayView bytes = r.TakeView(length);
            r.Skip(length % 2);
            const QPointF at = ReadYX(r);
            Add(meta::Text{at, QString::fromLatin1(bytes), std::nullopt});
            break;
        }
        case META_EXTTEXTOUT: {
            const QPointF at = ReadYX(r);
            const std::uint16_t length = r.U16LE();
            const std::uint16_t options = r.U16LE();
            meta::Text command{at, {}, std::nullopt};
            if (options & 0x0006) { // ETO_OPAQUE or ETO_CLIPPED: a rectangle follows
                const double left = r.I16LE(), top = r.I16LE(), right = r.I16LE(), bottom = r.I16LE();
                // Only bit 0x0002 keeps the rectangle, as the opaque box. A rectangle present only
                // for the other bit is read past and dropped.
                if (options & 0x0002)
                    command.opaqueBox = QRectF(QPointF(left, top), QPointF(right, bottom));
            }
            // The text follows the rectangle. Any bytes after the string are left unread.
            command.text = QString::fromLatin1(r.TakeView(length));
            Add(std::move(command));
            break;
        }
        case META_PATBLT: {
            // The order is raster operation, then height and width, then the (y, x) corner; the
            // box is built from the corner and the size.
            const std::uint32_t rop = r.U32LE();
            const double h = r.I16LE(), w = r.I16LE();
            const QPointF at = ReadYX(r);
            Add(meta::PatBlt{QRectF(at, QSizeF(w, h)), rop});
            break;
        }
        case META_STRETCHDIB: {
            const std::uint32_t rop = r.U32LE();
            const std::uint16_t usage = r.U16LE();
            const double sh = r.I16LE(), sw = r.I16LE(), sy = r.I16LE(), sx = r.I16LE();
            const double dh = r.I16LE(), dw = r.I16LE(), dy = r.I16LE(), dx = r.I16LE();
            // Only usage 0 is drawn. Any other usage drops the record without adding a command.
            if (usage == 0)
                Image(r, QRectF(dx, dy, dw, dh), sx, sy, sw, sh, true, rop);
            break;
        }
        case META_DIBSTRETCHBLT: {
            const std::uint32_t rop = r.U32LE();
            // The two forms are told apart by length. 4 bytes of raster operation, 8 of source, 2
            // reserved and 8 of destination make 22, the form without a bitmap, which becomes a
            // PatBlt over the destination.
            const bool withBitmap = params.size() != 22; // without one, a reserved word follows the source
            const double sh = r.I16LE(), sw = r.I16LE(), sy = r.I16LE(), sx = r.I16LE();
            if (!withBitmap)
                r.Skip(2);
            const double dh = r.I16LE(), dw = r.I16LE(), dy = r.I16LE(), dx = r.I16LE();
            if (withBitmap)
                Image(r, QRectF(dx, dy, dw, dh), sx, sy, sw, sh, false, rop);
            else
                Add(meta::PatBlt{QRectF(dx, dy, dw, dh), rop});
            break;
        }
        case META_DIBBITBLT: {
            const std::uint32_t rop = r.U32LE();
            // 4 bytes of raster operation, 4 of source position, 2 reserved and 8 of destination
            // make 18 without a bitmap. The source size is the destination's, since this record
            // does not scale.
            const bool withBitmap = params.size() != 18;
            const double sy = r.I16LE(), sx = r.I16LE();
            if (!withBitmap)
                r.Skip(2);
            const double h = r.I16LE(), w = r.I16LE(), dy = r.I16LE(), dx = r.I16LE();
            if (withBitmap)
                Image(r, QRectF(dx, dy, w, h), sx, sy, w, h, false, rop);
            else
                Add(meta::PatBlt{QRectF(dx, dy, w, h), rop});
            break;
        }
        case META_SETDIBTODEV: {
            const std::uint16_t usage = r.U16LE();
            (void)r.U16LE(); // scan lines present: the bitmap's own height says it
            // start is the first scan line the record holds. Subtracting it maps the source y into
            // the rows present, so sy 40 with start 32 reads from row 8.
            const double start = r.U16LE();
            const double sy = r.I16LE(), sx = r.I16LE(), h = r.I16LE(), w = r.I16LE();
            const double dy = r.I16LE(), dx = r.I16LE();
            if (usage == 0)
                Image(r, QRectF(dx, dy, w, h), sx, sy - start, w, h, true, kSrcCopy);
            break;
        }
        default: break; // records that do not change what this player draws
        }
    }

private:
    // Every command is appended, so the script keeps the file's record order.
    template <class C>
    void Add(C command)
    {
        script_.commands.emplace_back(std::move(command));
    }

    // The packed DIB that fills the rest of the record, drawn from the given
    // source rectangle; bottomOrigin: source rows count from the bottom.
    void Image(ByteReader& r, const QRectF& dest, double sx, double sy, double sw, double sh, bool bottomOrigin,
               std::uint32_t rop)
    {
        // The bitmap takes every remaining byte of the record, so a call to Image must be the last
        // read of any record that makes one.
        const QByteArrayView dib = r.TakeView(r.Remaining());
        QImage image = DecodePackedDib(dib);
        // The total runs over the whole file, not per record: two 3000x3000 bitmaps add 18,000,000
        // pixels toward kMaxPicturePixels.
        pixels_ += std::uint64_t(image.width()) * std::uint64_t(image.height());
        if (pixels_ > std::uint64_t(kMaxPicturePixels))
            r.Fail(QStringLiteral("the bitmaps of the metafile hold more than %1 pixels").arg(kMaxPicturePixels));
        // When source rows count from the bottom and the DIB is stored bottom-up, the rectangle is
        // flipped into the image's top-down rows. In a 100-row image, sy 10 with sh 20 gives top
        // 70. Otherwise sy is used unchanged.
        const double top = bottomOrigin && DibIsBottomUp(dib) ? image.height() - sy - sh : sy;
        Add(meta::Image{dest, std::move(image), QRectF(sx, top, sw, sh), rop});
    }

    void PolyPolygon(ByteReader& r)
    {
        const std::uint16_t polygons = r.U16LE();
        // Each count is one word. Checking 2 bytes per polygon before building the vector keeps
        // that allocation within the record.
        if (std::uint64_t(polygons) * 2 > r.Remaining())
            r.Fail(QStringLiteral("a record declares %1 polygons but is too short for them").arg(polygons));
        std::vector<std::uint16_t> counts(polygons);
        std::uint64_t total = 0;
        for (std::uint16_t& c : counts) {
            c = r.U16LE();
            total += c;
        }
        // All points follow all counts in a single run, and ReadPoints checks the sum against the
        // bytes left.
        const QPolygonF all = ReadPoints(r, total);
        meta::PolyPoly command{true, {}};
        qsizetype at = 0;
        // Splits the run by the counts: counts 3 and 4 give points 0 to 2 and 3 to 6.
        for (std::uint16_t c : counts) {
            command.polygons.push_back(all.mid(at, c));
            at += c;
        }
        Add(std::move(command));
    }

    void Font(ByteReader& r)
    {
        MetaObject o;
        o.kind = MetaObject::Kind::Font;
        o.font.height = r.I16LE();
        (void)r.I16LE(); // width
        // The escapement is reduced modulo 3600, and the sign is kept, so 3700 becomes 100 and
        // -3700 becomes -100.
        o.font.escapement = r.I16LE() % 3600;
        (void)r.I16LE(); // orientation
        o.font.weight = r.I16LE();
        o.font.italic = r.U8() != 0;
        o.font.underline = r.U8() != 0;
        o.font.strikeOut = r.U8() != 0;
        // Five bytes between the strike-out flag and the face name are skipped.
        r.Skip(5);
        // The face name is at most 32 bytes and ends at its first NUL. A shorter record uses what
        // is left, and a name with no NUL keeps all of its bytes.
        const QByteArrayView face = r.TakeView(std::min<std::size_t>(32, r.Remaining()));
        const qsizetype end = face.indexOf('\0');
        o.font.face = QString::fromLatin1(end < 0 ? face : face.first(end));
        Add(meta::CreateObject{meta::kLowestFreeSlot, o});
    }

    MetafileScript& script_;
    // The running pixel total across all the file's bitmaps, checked in Image.
    std::uint64_t pixels_ = 0;
};
} // namespace

MetafileScript ParseWmf(QByteArrayView data)
{
    ByteReader r(data, kFormat);
    MetafileScript script;
    script.windowOnFrame = true;
    bool placeable = false;
    // A placeable file starts with a 32-bit key. Anything else, including data under 4 bytes, is
    // read again from byte 0 as a plain header.
    if (data.size() >= 4 && r.U32LE() == kPlaceableWmfKey) {
        placeable = true;
        (void)r.U16LE(); // handle
        const double left = r.I16LE(), top = r.I16LE(), right = r.I16LE(), bottom = r.I16LE();
        const std::uint16_t inch = r.U16LE();
        r.Skip(6); // reserved, checksum
        if (inch == 0)
            r.Fail(QStringLiteral("the header gives no units per inch"));
        // The size is taken at 96 pixels per inch: a box 1440 units wide at 1440 units per inch
        // gives 96 pixels. abs lets a box stored right-to-left count the same.
        const std::int64_t w = std::llround(std::abs(right - left) * 96 / inch);
        const std::int64_t h = std::llround(std::abs(bottom - top) * 96 / inch);
        // This check runs before the casts to int below, for both kinds of file.
        CheckDeclaredPicture(w, h, static_cast<std::uint64_t>(data.size()), format_bounds::kMetafile);
        script.width = static_cast<int>(w);
        script.height = static_cast<int>(h);
        script.initialWindowOrg = QPointF(left, top);
        script.initialWindowExt = QSizeF(right - left, bottom - top);
        // 96 pixels per inch over 25.4 mm is about 3.78 pixels per mm.
        script.pixelsPerMmX = script.pixelsPerMmY = 96 / 25.4;
    } else {
        r.Seek(0);
    }
    // This is 22 after a placeable header (4 + 2 + 8 + 2 + 6 bytes) and 0 for a plain file.
    const std::size_t headerStart = r.Position();
    const std::uint16_t type = r.U16LE();
    const std::uint16_t headerWords = r.U16LE();
    (void)r.U16LE(); // version
    if ((type != 1 && type != 2) || headerWords != kHeaderSize / 2)
        r.Fail(QStringLiteral("no metafile header"));
    // The reader seeks to the end of the header instead of reading its other fields; only the
    // three words above are used.
    r.Seek(headerStart + kHeaderSize);

    WmfDecoder decoder(script);
    int index = 0;
    while (!r.AtEnd()) {
        ++index;
        // Six bytes are needed for the 32-bit size and the 16-bit function.
        if (r.Remaining() < 6)
            r.Fail(QStringLiteral("record %1 is cut short").arg(index));
        const std::size_t start = r.Position();
        // The size is in 16-bit words and includes the 6-byte header, so a size of 3 is a record
        // with no parameters. The 64-bit product keeps a size near the 32-bit limit from
        // overflowing.
        const std::uint64_t bytes = std::uint64_t(r.U32LE()) * 2;
        const std::uint16_t function = r.U16LE();
        // Remaining() is counted after the 6 header bytes were read, so they are added back. A
        // record may end exactly at the data's end but not past it.
        if (bytes < 6 || bytes > r.Remaining() + 6)
            r.Fail(QStringLiteral("record %1 declares %2 bytes, %3 are left").arg(index).arg(bytes).arg(r.Remaining() + 6));
        // The reader moves to the next record before decoding, so the walk stays on record
        // boundaries whatever Record reads or skips.
        r.Seek(start + bytes);
        // An end-of-file record stops the walk even when more bytes follow it.
        if (function == META_EOF)
            break;
        decoder.Record(function, data.sliced(static_cast<qsizetype>(start + 6), static_cast<qsizetype>(bytes - 6)));
    }

    if (!placeable) {
        if (!decoder.firstWindowExt)
            r.Fail(QStringLiteral("the metafile does not state its size"));
        // One pixel per logical unit, with the magnitude kept: an extent of (-400, 300) gives a
        // 400x300 picture.
        const std::int64_t w = std::llround(std::abs(decoder.firstWindowExt->width()));
        const std::int64_t h = std::llround(std::abs(decoder.firstWindowExt->height()));
        CheckDeclaredPicture(w, h, static_cast<std::uint64_t>(data.size()), format_bounds::kMetafile);
        script.width = static_cast<int>(w);
        script.height = static_cast<int>(h);
        script.initialWindowOrg = decoder.firstWindowOrg.value_or(QPointF());
        script.initialWindowExt = *decoder.firstWindowExt;
    }
    // The frame always starts at the origin and spans the size found above.
    script.deviceFrame = QRectF(0, 0, script.width, script.height);
    return script;
}
