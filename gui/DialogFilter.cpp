/*
 * Converts the program's pipe-separated filter text into Qt name filter entries, walking the parts
 * two at a time.
 */
#include "DialogFilter.h"

QStringList FilterFromPairs(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // The condition i + 1 < size stops before a trailing description that has no pattern part:
    // "A|*.a|B" gives only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (const QString p = pattern.trimmed(); !p.isEmpty())
                patterns << p;
        if (patterns.isEmpty())
            continue;
        const QString joined = patterns.join(QLatin1Char(' '));
        const QString description = parts[i].trimmed();
        filters << (description.isEmpty() ? joined : description) + QStringLiteral(" (") + joined +
                       QLatin1Char(')');
    }
    return filters;
}
