/*
 * Builds and rewrites JP2 boxes as plain byte arrays. Box writes an 8-byte header (a big-endian
 * length that counts itself, then the four-letter type) before the content. Jp2UuidBox and the new
 * colour box are both built this way. Jp2WithIccProfile walks the top-level boxes with NextBox to
 * find the header box, and walks its children the same way. It swaps the first colour box for one
 * holding the profile, and splices a new header box between the untouched bytes before and after
 * it.
 */
#include "Jp2Boxes.h"

#include "picture/model/Error.h"

#include <QByteArrayView>

namespace {

constexpr qsizetype kBoxHeaderSize = 8; // the 32-bit length and the type

void AppendBigEndian32(QByteArray& bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>(value >> shift));
}

// The length counts header and content. A UUID box with 100 bytes of content is 8 + 16 + 100 = 124
// bytes long.
[[nodiscard]] QByteArray Box(const char (&type)[5], QByteArrayView content)
{
    QByteArray box;
    box.reserve(kBoxHeaderSize + content.size());
    AppendBigEndian32(box, static_cast<quint32>(kBoxHeaderSize + content.size()));
    box.append(type, 4);
    box.append(content);
    return box;
}

// One box among those from `at` on: where it ends, and its type. Only
// boxes with a plain 32-bit length are followed (OpenJPEG writes its header
// boxes so); anything else ends the walk.
struct TBoxAt {
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArrayView type;
};

// The length is read big-endian at `at`. The walk stops when fewer than 8 bytes remain before
// limit, when the length is below 8 (0 and 1 included), or when the box would run past limit.
[[nodiscard]] bool NextBox(QByteArrayView bytes, qsizetype at, qsizetype limit, TBoxAt& box)
{
    if (limit - at < kBoxHeaderSize)
        return false;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<uchar>(bytes[at + i]);
    if (length < kBoxHeaderSize || length > limit - at)
        return false;
    // type is a view into bytes and is valid only while the file data lives.
    box = {at, at + static_cast<qsizetype>(length), bytes.sliced(at + 4, 4)};
    return true;
}

[[nodiscard]] EPictureError NoColourSpecification()
{
    return EPictureError(
        QStringLiteral("JPEG 2000 image encoding failed: the file has no colour box for the profile"));
}

} // namespace

QByteArray Jp2UuidBox(const char (&uuid)[17], const QByteArray& content)
{
    QByteArray body(uuid, 16);
    body.append(content);
    return Box("uuid", body);
}

QByteArray Jp2WithIccProfile(const QByteArray& jp2, const QByteArray& icc)
{
    const QByteArrayView bytes(jp2);
    TBoxAt header;
    // If no header box turns up, header holds the last box read, or nothing at all, so the type
    // check after the loop decides.
    for (qsizetype at = 0; NextBox(bytes, at, bytes.size(), header); at = header.end)
        if (header.type == "jp2h")
            break;
    if (header.type != "jp2h")
        throw NoColourSpecification();

    QByteArray children;
    bool replaced = false;
    TBoxAt child;
    qsizetype at = header.begin + kBoxHeaderSize;
    for (; NextBox(bytes, at, header.end, child); at = child.end) {
        // Only the first colour box is replaced; any later ones are copied as they are.
        if (child.type == "colr" && !replaced) {
            QByteArray colour("\x02\x00\x00", 3); // method 2: an ICC profile; precedence and approximation 0
            colour.append(icc);
            children.append(Box("colr", colour));
            replaced = true;
        } else {
            children.append(bytes.sliced(child.begin, child.end - child.begin));
        }
    }
    // at must land exactly on the header's end. A child that could not be read leaves it short,
    // and the rebuilt header would lose those bytes.
    if (!replaced || at != header.end)
        throw NoColourSpecification();

    QByteArray result;
    result.reserve(jp2.size() + icc.size());
    result.append(bytes.first(header.begin));
    // Box recomputes the length from the children. With a profile of P bytes replacing a colour
    // box with L content bytes, the header grows by 3 + P - L.
    result.append(Box("jp2h", children));
    result.append(bytes.sliced(header.end));
    return result;
}
