/*
 * Reads Windows icon and cursor files. ReadIconDirectory checks the header and the 16-byte
 * directory entries, and ChooseIconEntry picks one entry for the wanted size through Better.
 * ReadIcon decodes that entry as an embedded PNG or as a packed bitmap, and returns ARGB32 either
 * way. TIcon keeps the decoded picture for drawing and the file bytes unchanged, so SaveToStream
 * can write every size back.
 */
#include "Icon.h"

#include "PngImage.h"
#include "picture/model/dib/ByteReader.h"
#include "picture/model/dib/Dib.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QIODevice>
#include <QPainter>
#include <cstring>

namespace {
constexpr const char* kFormat = "icon";

// A directory byte of 0 stands for 256, which a byte cannot hold.
[[nodiscard]] int Side(int directoryValue) { return directoryValue == 0 ? 256 : directoryValue; }
[[nodiscard]] int Area(const IconEntry& e) { return Side(e.width) * Side(e.height); }

// True when a should be shown rather than b at wanted x wanted pixels.
[[nodiscard]] bool Better(const IconEntry& a, const IconEntry& b, int wanted)
{
    const auto rank = [wanted](const IconEntry& e) {
        const int side = std::max(Side(e.width), Side(e.height));
        if (side == wanted)
            return 0;
        return side > wanted ? 1 : 2;
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    if (Area(a) != Area(b))
        return rank(a) == 1 ? Area(a) < Area(b) : Area(a) > Area(b);
    return a.bitCount > b.bitCount;
}

// Data that starts with the eight-byte PNG signature is read as PNG; anything else is treated as a
// bitmap.
[[nodiscard]] bool IsPng(QByteArrayView entry)
{
    return entry.size() >= 8 && std::memcmp(entry.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}
} // namespace

std::vector<IconEntry> ReadIconDirectory(const QByteArray& data)
{
    ByteReader r(data, kFormat);
    if (r.Size() < 6)
        r.Fail(QStringLiteral("the file is shorter than its header"));
    // The three header fields are 16-bit little-endian; type 1 is an icon and type 2 a cursor.
    const int reserved = r.U16LE();
    const int type = r.U16LE();
    const int count = r.U16LE();
    if (reserved != 0 || (type != 1 && type != 2))
        r.Fail(QStringLiteral("the signature is missing"));
    if (count == 0)
        r.Fail(QStringLiteral("the file holds no picture"));
    // Each entry takes 16 bytes. The product is computed in 64 bits and checked before the loop,
    // so a count the data cannot hold fails here with one message.
    if (std::uint64_t(count) * 16 > r.Remaining())
        r.Fail(QStringLiteral("the directory of %1 pictures is truncated").arg(count));
    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        IconEntry e;
        e.width = r.U8();
        e.height = r.U8();
        const int colours = r.U8();
        r.Skip(1);
        r.Skip(2); // planes, or the hot spot of a cursor
        e.bitCount = r.U16LE();
        e.size = r.U32LE();
        e.offset = r.U32LE();
        // The bit count is derived from the colour count: 0 gives 8, up to 2 gives 1, up to 16
        // gives 4, and anything more gives 8.
        if (e.bitCount == 0 || type == 2) // cursors keep a hot spot there
            e.bitCount = colours == 0 ? 8 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
        // The sum is computed in 64 bits so it cannot wrap. Entries are numbered from 1 in the
        // message.
        if (std::uint64_t(e.offset) + e.size > r.Size())
            r.Fail(QStringLiteral("picture %1 lies outside the file").arg(i + 1));
        entries.push_back(e);
    }
    return entries;
}

std::size_t ChooseIconEntry(const std::vector<IconEntry>& entries, int wanted)
{
    // Ties keep the earlier entry, because Better must be strictly true to replace it. An empty
    // list yields 0, so callers must pass at least one entry; ReadIconDirectory never returns an
    // empty list.
    std::size_t best = 0;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (Better(entries[i], entries[best], wanted))
            best = i;
    return best;
}

QImage ReadIcon(const QByteArray& data, int wanted)
{
    const std::vector<IconEntry> entries = ReadIconDirectory(data);
    const IconEntry& e = entries[ChooseIconEntry(entries, wanted)];
    // The slice stays inside data, because ReadIconDirectory checked offset plus size against the
    // file length.
    const QByteArrayView entry = QByteArrayView(data).sliced(e.offset, e.size);
    if (IsPng(entry)) {
        const DecodedPng png = ReadPng(reinterpret_cast<const uchar*>(entry.data()), std::size_t(entry.size()));
        return png.image.convertToFormat(QImage::Format_ARGB32);
    }
    try {
        return DecodePackedDib(entry, DibKind::Icon).convertToFormat(QImage::Format_ARGB32);
    } catch (const EInvalidGraphic& e) {
        // The bitmap decoder names bitmap files; the user opened an icon.
        QString reason = e.Message();
        reason.remove(QStringLiteral("Invalid bitmap file: "));
        FailFormat(kFormat, reason);
    }
}

std::unique_ptr<TGraphic> TIcon::Clone() const
{
    auto copy = std::make_unique<TIcon>();
    copy->Assign(*this);
    return copy;
}

void TIcon::Assign(const TGraphic& source)
{
    // Only another TIcon brings its file bytes along, so only such a copy can save every size. Any
    // other source goes through the base class, and file_ is left as it was.
    const auto* icon = dynamic_cast<const TIcon*>(&source);
    if (!icon) {
        TGraphic::Assign(source);
        return;
    }
    StoreImage(icon->Image());
    file_ = icon->file_;
    SetTransparent(icon->Transparent());
    Changed();
}

void TIcon::LoadFromStream(QIODevice& stream)
{
    // The picture is decoded before anything is stored, so a damaged file throws and leaves the
    // icon unchanged.
    QByteArray data = StreamBytes(stream);
    StoreImage(ReadIcon(data));
    file_ = std::move(data);
    // An icon always reports itself transparent: its mask or alpha shows through.
    SetTransparent(true);
    Changed();
}

void TIcon::SaveToStream(QIODevice& stream) const
{
    // file_ stays empty until an icon is loaded, or assigned from a loaded one.
    if (file_.isEmpty())
        throw EPictureError(QStringLiteral("Cannot save an empty icon"));
    if (stream.write(file_) != file_.size())
        throw EPictureError(QStringLiteral("Cannot write the icon: %1").arg(stream.errorString()));
}
