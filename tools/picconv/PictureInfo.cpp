/*
 * Turns a bitmap's size, pixel format and transparency settings into the one line that `--info`
 * prints.
 */
#include "PictureInfo.h"

QString PixelFormatName(TPixelFormat pf)
{
    // Each named format returns its own name; pfCustom and any value outside the enumerators fall
    // through to "pfCustom".
    switch (pf) {
    case pfDevice: return QStringLiteral("pfDevice");
    case pf1bit: return QStringLiteral("pf1bit");
    case pf4bit: return QStringLiteral("pf4bit");
    case pf8bit: return QStringLiteral("pf8bit");
    case pf15bit: return QStringLiteral("pf15bit");
    case pf16bit: return QStringLiteral("pf16bit");
    case pf24bit: return QStringLiteral("pf24bit");
    case pf32bit: return QStringLiteral("pf32bit");
    case pfCustom: break;
    }
    return QStringLiteral("pfCustom");
}

QString DescribeBitmap(const TBitmap& bitmap)
{
    const TColor colour = bitmap.TransparentColor();
    // Each channel becomes two zero-padded upper-case hex digits: red 10, green 255, blue 0 gives
    // "0AFF00".
    const QString rgb = QStringLiteral("%1%2%3")
                            .arg(GetRValue(colour), 2, 16, QLatin1Char('0'))
                            .arg(GetGValue(colour), 2, 16, QLatin1Char('0'))
                            .arg(GetBValue(colour), 2, 16, QLatin1Char('0'))
                            .toUpper();
    return QStringLiteral("%1x%2 %3 transparent=%4 mode=%5 color=%6")
        .arg(bitmap.Width())
        .arg(bitmap.Height())
        .arg(PixelFormatName(bitmap.PixelFormat()))
        .arg(bitmap.Transparent() ? 1 : 0)
        .arg(bitmap.TransparentMode() == tmFixed ? QStringLiteral("fixed") : QStringLiteral("auto"), rgb);
}
