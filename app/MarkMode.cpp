/*
 * Picks the mark mode at start and keeps the user's choice as one boolean in an INI file, true
 * meaning inside the view. StartMarkMode lets the platform's limit override the remembered mode,
 * and that mode overrides the session kind.
 */
#include "MarkMode.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kMarkInsideTheViewKey = QStringLiteral("mark/insideTheView");
} // namespace

// Any platform name beginning with "wayland" turns the floating window off.
bool FloatingMarkOffered(QStringView platformName) { return !platformName.startsWith(u"wayland"); }

TMarkMode StartMarkMode(bool floatingOffered, bool waylandSession, std::optional<TMarkMode> remembered)
{
    if (!floatingOffered)
        return TMarkMode::InView;
    if (remembered)
        return *remembered;
    return waylandSession ? TMarkMode::InView : TMarkMode::Floating;
}

TMarkModeSetting::TMarkModeSetting(QString fileName) : fileName_(std::move(fileName)) {}

std::optional<TMarkMode> TMarkModeSetting::Remembered() const
{
    const QSettings settings(fileName_, QSettings::IniFormat);
    const QVariant value = settings.value(kMarkInsideTheViewKey);
    // A missing file or key gives no remembered mode, so StartMarkMode decides by session.
    if (!value.isValid())
        return std::nullopt;
    return value.toBool() ? TMarkMode::InView : TMarkMode::Floating;
}

void TMarkModeSetting::Remember(TMarkMode mode) const
{
    QSettings settings(fileName_, QSettings::IniFormat);
    settings.setValue(kMarkInsideTheViewKey, mode == TMarkMode::InView);
    settings.sync();
}
