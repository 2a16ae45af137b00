#pragma once
// File dialog filters. The program writes its filters as one text of
// description and pattern pairs, "text|*.a;*.b|text|*.c"; Qt's dialogs take
// one entry per pair, "text (*.a *.b)", and read the patterns from the last
// parentheses of each entry.

#include <QString>
#include <QStringList>

// One Qt name filter per complete pair, in order. Descriptions are trimmed;
// an empty description shows the patterns. A pair without patterns, and a
// description without its pattern part at the end, are left out.
[[nodiscard]] QStringList FilterFromPairs(const QString& pairs);
