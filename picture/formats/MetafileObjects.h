#pragma once
// The graphics objects a metafile's records select: stock objects, and the
// Qt styles of pens and hatched brushes.

#include "MetafileScript.h"

#include <Qt>
#include <cstdint>
#include <optional>

// The stock object of an index (the slot without its top bit); none for
// indexes that name no stock object.
[[nodiscard]] std::optional<MetaObject> StockObject(std::uint32_t index);

// Qt's pen style for a pen style's low bits.
[[nodiscard]] Qt::PenStyle PenStyleOf(int style);

// Qt's brush pattern for a hatch style.
[[nodiscard]] Qt::BrushStyle HatchOf(int hatch);
