#pragma once
// The names of copies by a pattern: "{name}[{n}]" gives "photo[1].jpg",
// "{date}-{name}" gives "2021-06-15-photo.jpg". The pattern forms the name
// without its extension; the copy's extension follows it. Every name is
// claimed as every copy's is (saving_claim.h): never over another file.

#include "saving_claim.h"

#include <QDate>
#include <QString>

// The pattern that gives the names copies always had: "photo[1].jpg".
inline const QString kDefaultNamePattern = QStringLiteral("{name}[{n}]");

// What the fields of a pattern stand for, of one original.
struct TNameFields {
    QString name; // {name}: the original's name without folder and extension
    QString ext;  // {ext}: the original's extension without its dot, as written ("JPG")
    QDate taken;  // {date}: the day the photo was taken, as 2021-06-15; none: the fields say "undated"
};

// Why the pattern cannot form names, as the user reads it; empty when it
// can. A pattern is refused when it is empty, names a folder ("/"), holds a
// field other than {name}, {n}, {date} and {ext}, or {n} more than once.
[[nodiscard]] QString NamePatternError(const QString& pattern);

// The series of names that the pattern gives in the folder for a copy with
// the extension copyExt (with its dot). Where the pattern places {n}, the
// numbers from 1 stand there; without {n} the name is tried bare first and
// then with "[1]", "[2]", ... The pattern must be one that NamePatternError
// passes.
[[nodiscard]] TNumberedNames NamesByPattern(const QString& pattern, const QString& folder, const TNameFields& fields,
                                            const QString& copyExt);

// Whether the pattern holds the field ("{date}").
[[nodiscard]] bool PatternUses(const QString& pattern, QStringView field);
