/*
 * Implements the bounded undo store. Push drops the oldest entry when the store is full, copies
 * the graphic and, with maxSide above 0, shrinks the copy through ResizeBitmapHalftone to the size
 * FitToLongerSide gives. Undo restores the latest entry, then removes it if asked; Restore and
 * Delete do nothing on an index out of range.
 */
#include "UndoStore.h"

#include "picture/raster/HalftoneDraw.h"
#include "picture/raster/raster.h"

void TUndoStore::Push(const TGraphic& graphic, const QString& name, int maxSide)
{
    // One entry is dropped per push, so lowering the bound does not trim the store at once.
    if (maxImages_ >= 0 && Count() >= maxImages_)
        Delete(0);
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(graphic);
    if (maxSide > 0)
        ResizeBitmapHalftone(copy.get(), FitToLongerSide(graphic.Width(), graphic.Height(), maxSide));
    entries_.push_back({name, std::move(copy)});
}

void TUndoStore::Undo(TGraphic& graphic, bool remove, QString& name)
{
    if (entries_.empty())
        return;
    // The copy is made before the entry is removed.
    Restore(Count() - 1, graphic, name);
    if (remove)
        Delete(Count() - 1);
}

void TUndoStore::Restore(int index, TGraphic& graphic, QString& name)
{
    if (!ValidIndex(index))
        return;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    name = entry.name;
    graphic.Assign(*entry.copy);
}

void TUndoStore::Delete(int index)
{
    if (!ValidIndex(index))
        return;
    entries_.erase(entries_.begin() + index);
}

void TUndoStore::Clear()
{
    while (!entries_.empty())
        entries_.pop_back();
}
