#pragma once
// The registry of picture kinds by file extension.

#include "picture/model/Graphic.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct GraphicKind {
    QString extension;    // without the dot, in the registry's own case
    QString description;
    // Makes an empty graphic of the kind; null when no reader stands behind it yet.
    std::unique_ptr<TGraphic> (*create)();
};

// Every registered kind, in registration order.
[[nodiscard]] const std::vector<GraphicKind>& PictureRegistry();

// "*.bmp;*.ico;..." over every entry with a non-empty extension.
[[nodiscard]] QString RegistryFileMask();

// A new, empty graphic of the kind the file name's extension selects in the
// registry. Throws EInvalidGraphic "Unknown picture file extension (.%s)" when
// the extension is unknown, and a clear message when the kind has no reader.
[[nodiscard]] std::unique_ptr<TGraphic> CreateGraphicForFile(const QString& fileName);
