#pragma once
// File dialog filters written as "description|patterns|description|patterns",
// patterns separated by ";", turned into the filters a Qt file dialog takes.

#include <QString>
#include <QStringList>

// One "description (pattern pattern ...)" entry per pair, in order. The
// description is kept as written (surrounding blanks trimmed); a pair
// without patterns is left out.
[[nodiscard]] QStringList FilterFromPairs(const QString& pairs);
