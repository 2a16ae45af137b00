/*
 * Converts TColor to Qt colours: plain colours are unpacked byte by byte, and system colours are
 * looked up in the application palette.
 */
#include "Color.h"

#include <QGuiApplication>
#include <QPalette>

QColor ToQColor(TColor c)
{
    if (IsSystemColor(c)) {
        const QPalette pal = QGuiApplication::palette();
        // The low byte picks the palette role; any other system index gives the window colour.
        switch (c & 0xFF) {
        case 0x0F: return pal.color(QPalette::Active, QPalette::Button);
        case 0x14: return pal.color(QPalette::Active, QPalette::Light);
        case 0x08: return pal.color(QPalette::Active, QPalette::WindowText);
        default: return pal.color(QPalette::Active, QPalette::Window);
        }
    }
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRgb ToQRgb(TColor c) { return ToQColor(c).rgb() | 0xFF000000u; }

TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }
