/*
 * Fills the fields of a mark's text. One pattern finds every pair of braces with no brace or space
 * between them. A case-blind lookup in the table of six names tells fields from other braced
 * words, and each field's value comes from the picture's metadata, its file name or its time.
 * HasFields, UnknownFields and FilledText all walk the same matches, so a name counts as a field
 * in each of them alike.
 */
#include "TextFields.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <functional>

namespace {
enum class TField : std::uint8_t { Artist, Copyright, Year, Date, Camera, FileName };

struct TFieldName {
    TField field;
    const char* name; // with its braces
};

// The table that every lookup and FieldNames walk; its order is the order FieldNames gives.
constexpr std::array kFields{
    TFieldName{TField::Artist, "{artist}"}, TFieldName{TField::Copyright, "{copyright}"},
    TFieldName{TField::Year, "{year}"},     TFieldName{TField::Date, "{date}"},
    TFieldName{TField::Camera, "{camera}"}, TFieldName{TField::FileName, "{filename}"},
};

[[nodiscard]] const QRegularExpression& Braced()
{
    // Built once and shared. "{ artist }" holds spaces and is no match, so it stays as typed; "{}"
    // is a match and, being no field, is listed as unknown.
    static const QRegularExpression braced(QStringLiteral("\\{[^{}\\s]*\\}"));
    return braced;
}

// The photo's own time when it has one, else the file's. Both may be invalid, and then {year} and
// {date} are empty.
[[nodiscard]] QDateTime When(const TPictureFields& fields)
{
    return fields.photo.taken.isValid() ? fields.photo.taken : fields.fileTime;
}

[[nodiscard]] QString ValueOf(TField field, const TPictureFields& fields)
{
    switch (field) {
    case TField::Artist: return fields.photo.artist;
    case TField::Copyright: return fields.photo.copyright;
    case TField::Year: return When(fields).isValid() ? QString::number(When(fields).date().year()) : QString();
    case TField::Date:
        return When(fields).isValid() ? When(fields).date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    case TField::Camera: return fields.photo.camera;
    case TField::FileName: return fields.fileName;
    }
    return {};
}

// Case-blind, so "{Artist}" and "{ARTIST}" are fields too. The view passed in holds its braces, as
// the table's names do.
[[nodiscard]] const TFieldName* FieldNamed(QStringView braced)
{
    for (const TFieldName& f : kFields)
        if (braced.compare(QLatin1StringView(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}
} // namespace

TPictureFields PictureFieldsOf(const QString& fileName, const TPhotoFields& photo)
{
    const QFileInfo info(fileName);
    // A file that does not exist gives an invalid time, so {date} is then empty unless the photo
    // has its own.
    return {photo, info.fileName(), info.exists() ? info.lastModified() : QDateTime()};
}

QStringList FieldNames()
{
    QStringList names;
    for (const TFieldName& f : kFields)
        names << QLatin1StringView(f.name);
    return names;
}

bool HasFields(const QString& text)
{
    auto matches = Braced().globalMatch(text);
    while (matches.hasNext())
        if (FieldNamed(matches.next().capturedView()))
            return true;
    return false;
}

QStringList UnknownFields(const QString& text)
{
    QStringList unknown;
    auto matches = Braced().globalMatch(text);
    while (matches.hasNext()) {
        const QString name = matches.next().captured();
        if (!FieldNamed(name) && !unknown.contains(name))
            unknown << name;
    }
    return unknown;
}

QString FilledText(const QString& text, const TPictureFields& fields)
{
    QStringList kept;
    // Line by line, so that dropping a line its fields emptied touches no other line.
    for (const QString& line : text.split(u'\n')) {
        QString filled;
        bool hadField = false;
        qsizetype from = 0;
        auto matches = Braced().globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // The text between the last match's end and this one's start, copied as typed.
            filled += QStringView(line).mid(from, match.capturedStart() - from);
            if (const TFieldName* field = FieldNamed(match.capturedView())) {
                hadField = true;
                filled += ValueOf(field->field, fields);
            } else {
                filled += match.capturedView();
            }
            from = match.capturedEnd();
        }
        filled += QStringView(line).mid(from);
        // Only a line that held a field goes: "{camera}" on a photo with no camera becomes "" and
        // is dropped, while a typed line of spaces has no field and stays. "© {artist}" without an
        // artist leaves "© ", which is not blank, so it stays.
        if (hadField && filled.trimmed().isEmpty())
            continue;
        kept << filled;
    }
    return kept.join(u'\n');
}
