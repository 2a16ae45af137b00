#pragma once
// The order in which file managers list names: runs of digits compare as
// numbers ("2.jpg" before "10.jpg"), the rest without regard to case.

#include <QString>
#include <QStringList>

// True when a comes before b: run by run, digits by their value, other
// characters case-insensitively; names equal that way ("B" and "b", "7" and
// "07") fall back to a plain comparison, so the order is total.
[[nodiscard]] bool NaturallyBefore(const QString& a, const QString& b);

// Sorts the names from `from` to the end in natural order, by their file
// names (the part after the last "/").
void SortNaturally(QStringList& names, qsizetype from = 0);
