/*
 * Checks a copy's name pattern and turns it into a series of names in a folder. Fields other than
 * {n} are filled by plain text replacement; {n} splits the pattern into the filled text before and
 * after it, passed on with a start of 1, while a pattern without it goes whole with 0 and no tail.
 */
#include "NamePattern.h"

#include <QRegularExpression>

namespace {
const QString kNumber = QStringLiteral("{n}");

[[nodiscard]] const QRegularExpression& FieldPattern()
{
    // Any braced run counts as a field, so NamePatternError catches "{size}"; the expression is
    // built once, on first use.
    static const QRegularExpression field(QStringLiteral("\\{[^}]*\\}"));
    return field;
}

// The pattern with every field but {n} filled in.
[[nodiscard]] QString Filled(const QString& pattern, const TNameFields& fields)
{
    QString text = pattern;
    text.replace(QStringLiteral("{name}"), fields.name);
    text.replace(QStringLiteral("{ext}"), fields.ext);
    // Without a date, "{date}-{name}" for photo gives "undated-photo".
    text.replace(QStringLiteral("{date}"),
                 fields.taken.isValid() ? fields.taken.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("undated"));
    return text;
}
} // namespace

QString NamePatternError(const QString& pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("The name pattern is empty.");
    if (pattern.contains(u'/'))
        return QStringLiteral("The name pattern \"%1\" names a folder; choose the folder as the copies' place.")
            .arg(pattern);
    QRegularExpressionMatchIterator fields = FieldPattern().globalMatch(pattern);
    while (fields.hasNext()) {
        const QString field = fields.next().captured();
        if (field != kNumber && field != QStringLiteral("{name}") && field != QStringLiteral("{date}") &&
            field != QStringLiteral("{ext}"))
            return QStringLiteral("The name pattern \"%1\" holds %2; it takes {name}, {n}, {date} and {ext}.")
                .arg(pattern, field);
    }
    if (pattern.count(kNumber) > 1)
        return QStringLiteral("The name pattern \"%1\" holds {n} more than once.").arg(pattern);
    return {};
}

TNumberedNames NamesByPattern(const QString& pattern, const QString& folder, const TNameFields& fields,
                              const QString& copyExt)
{
    // A slash is added only when missing: "out" and "out/" both give "out/", and an empty folder
    // adds nothing.
    const QString prefix = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    const qsizetype number = pattern.indexOf(kNumber);
    if (number < 0)
        return {prefix + Filled(pattern, fields), copyExt, 0, std::nullopt};
    // For "{name}[{n}]" and photo, the text before the number is "photo[" and the text after it is
    // "]".
    return {prefix + Filled(pattern.left(number), fields), copyExt, 1,
            Filled(pattern.mid(number + kNumber.size()), fields)};
}

// A plain substring test: the field is given with its braces.
bool PatternUses(const QString& pattern, QStringView field) { return pattern.contains(field); }
