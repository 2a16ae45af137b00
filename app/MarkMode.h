#pragma once
// Where the mark is shown: in its own floating window, which needs a desktop
// that lets a program place windows and read the screen (X11), or as a layer
// inside the view, which works on every desktop. The choice is remembered
// between runs.

#include "gui/UserSettings.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

enum class TMarkMode : std::uint8_t {
    Floating, // the mark window floats over the picture
    InView,   // "Mark inside the view": the view draws the mark over the picture
};

// Whether the floating mark window can work on the Qt platform: not on
// Wayland, which lets no program place its windows or keep them above.
[[nodiscard]] bool FloatingMarkOffered(QStringView platformName);

// The mode at start: the remembered one where the platform offers it;
// otherwise the mark inside the view in a Wayland session or where the
// floating window is not offered, else the floating window.
[[nodiscard]] TMarkMode StartMarkMode(bool floatingOffered, bool waylandSession, std::optional<TMarkMode> remembered);

// The mode remembered in a settings file (an INI file of its own).
class TMarkModeSetting {
public:
    explicit TMarkModeSetting(QString fileName = UserSettingsFile());
    [[nodiscard]] std::optional<TMarkMode> Remembered() const;
    void Remember(TMarkMode mode) const;

private:
    QString fileName_;
};
