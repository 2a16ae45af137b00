#include "PhotoFieldsExiv2.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <initializer_list>

namespace {
// A text as a field shows it: trimmed, and without the NULs that cameras
// pad their fixed-length strings with.
[[nodiscard]] QString Cleaned(const std::string& text)
{
    QString value = QString::fromUtf8(text.c_str());
    return value.trimmed();
}

template <typename Key, typename Data>
[[nodiscard]] QString FirstText(const Data& data, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        try {
            const auto found = data.findKey(Key(key));
            if (found == data.end())
                continue;
            // A language alternative (dc:rights) gives its default text.
            std::string text = found->value().typeId() == Exiv2::langAlt
                                   ? found->value().toString(0)
                                   : found->value().count() > 1 ? found->value().toString(0) : found->toString();
            if (QString value = Cleaned(text); !value.isEmpty())
                return value;
        } catch (...) {
            // exiv2 could not give this key as text: the next one may do.
        }
    }
    return {};
}

// "2026:07:14 18:30:05" as EXIF writes dates, or ISO 8601 as XMP does.
[[nodiscard]] QDateTime DateOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QDateTime date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return date.isValid() ? date : QDateTime();
}

// "Canon" and "Canon EOS R5" give "Canon EOS R5"; "NIKON CORPORATION" and
// "NIKON D850" give "NIKON D850": the make is said once.
[[nodiscard]] QString CameraOf(const QString& make, const QString& model)
{
    if (model.isEmpty())
        return make;
    const QString firstWordOfMake = make.section(u' ', 0, 0);
    if (make.isEmpty() || model.startsWith(firstWordOfMake, Qt::CaseInsensitive))
        return model;
    return make + u' ' + model;
}
} // namespace

TPhotoFields FieldsOf(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, const Exiv2::XmpData& xmp)
{
    TPhotoFields fields;
    fields.artist = FirstText<Exiv2::ExifKey>(exif, {"Exif.Image.Artist"});
    if (fields.artist.isEmpty())
        fields.artist = FirstText<Exiv2::XmpKey>(xmp, {"Xmp.dc.creator"});
    if (fields.artist.isEmpty())
        fields.artist = FirstText<Exiv2::IptcKey>(iptc, {"Iptc.Application2.Byline"});
    fields.copyright = FirstText<Exiv2::ExifKey>(exif, {"Exif.Image.Copyright"});
    if (fields.copyright.isEmpty())
        fields.copyright = FirstText<Exiv2::XmpKey>(xmp, {"Xmp.dc.rights"});
    if (fields.copyright.isEmpty())
        fields.copyright = FirstText<Exiv2::IptcKey>(iptc, {"Iptc.Application2.Copyright"});
    fields.camera = CameraOf(FirstText<Exiv2::ExifKey>(exif, {"Exif.Image.Make"}), FirstText<Exiv2::ExifKey>(exif, {"Exif.Image.Model"}));
    fields.taken = DateOf(FirstText<Exiv2::ExifKey>(exif, {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTimeOriginal"}));
    if (!fields.taken.isValid())
        fields.taken = DateOf(FirstText<Exiv2::XmpKey>(xmp, {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}));
    return fields;
}

#pragma GCC diagnostic pop
