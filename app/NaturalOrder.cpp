/*
 * Splits names into runs of digits and runs of other characters, and compares them run by run:
 * numbers by value, the rest without case. Names that tie this way fall back to a plain
 * comparison. Sorting applies the same test to the part after the last slash, with a stable sort.
 */
#include "NaturalOrder.h"

#include <algorithm>

namespace {
[[nodiscard]] bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The end of the run that begins at i: digits, or anything else.
[[nodiscard]] qsizetype RunEnd(QStringView text, qsizetype i)
{
    // text[i] must exist; callers pass i below the size, so every run holds at least one
    // character, which ra[0] and rb[0] below rely on.
    const bool digits = IsDigit(text[i]);
    while (i < text.size() && IsDigit(text[i]) == digits)
        ++i;
    return i;
}

// Compares two runs of digits by value: without leading zeros, the longer is
// larger, and of equal length the text decides.
[[nodiscard]] int CompareNumbers(QStringView a, QStringView b)
{
    const auto value = [](QStringView s) {
        qsizetype n = 0;
        // Strips leading zeros but keeps the last digit, so "000" becomes "0" and "007" becomes
        // "7"; "007" against "12" then compares sizes 1 and 2 and gives -1.
        while (n + 1 < s.size() && s[n] == u'0')
            ++n;
        return s.mid(n);
    };
    const QStringView va = value(a);
    const QStringView vb = value(b);
    if (va.size() != vb.size())
        return va.size() < vb.size() ? -1 : 1;
    return va.compare(vb);
}

[[nodiscard]] int CompareNaturally(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype ei = RunEnd(a, i);
        const qsizetype ej = RunEnd(b, j);
        const QStringView ra = a.sliced(i, ei - i);
        const QStringView rb = b.sliced(j, ej - j);
        int c = 0;
        if (IsDigit(ra[0]) && IsDigit(rb[0]))
            c = CompareNumbers(ra, rb);
        else
            c = ra.compare(rb, Qt::CaseInsensitive);
        if (c != 0)
            return c;
        i = ei;
        j = ej;
    }
    // One name ran out first, and the one with runs left comes after, so "a" precedes "a1".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

[[nodiscard]] QStringView FileNameOf(const QString& name)
{
    // lastIndexOf gives -1 when there is no slash, so +1 slices from 0 and keeps the whole name.
    return QStringView(name).sliced(name.lastIndexOf(u'/') + 1);
}
} // namespace

bool NaturallyBefore(const QString& a, const QString& b)
{
    if (const int c = CompareNaturally(a, b); c != 0)
        return c < 0;
    return a < b;
}

void SortNaturally(QStringList& names, qsizetype from)
{
    std::stable_sort(names.begin() + from, names.end(), [](const QString& a, const QString& b) {
        const QStringView fa = FileNameOf(a);
        const QStringView fb = FileNameOf(b);
        if (const int c = CompareNaturally(fa, fb); c != 0)
            return c < 0;
        return fa < fb;
    });
}
