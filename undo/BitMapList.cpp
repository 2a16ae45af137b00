/*
 * Keeps a bounded list of named bitmap copies, oldest first, and scales copies by halftone. Push
 * drops the oldest entry when the list is full, then stores a copy, shrunk when maxSide is set;
 * Undo restores the latest and may remove it. Restore and Delete ignore indexes out of range.
 * FitToLongerSide gives the target size, and ResizeBitmapHalftone fills a fresh bitmap of that
 * size through HalftoneCopy and assigns it back.
 */
#include "BitMapList.h"

#include "picture/AreaAverage.h"
#include "picture/MulDiv.h"

void TBitMapList::Push(const TGraphic& graphic, const QString& name, int maxSide)
{
    // Only one entry goes per push, so a list already over a lowered bound stays over it.
    if (maxImages_ >= 0 && Count() >= maxImages_)
        Delete(0);
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(graphic);
    if (maxSide > 0)
        ResizeBitmapHalftone(copy.get(), FitToLongerSide(graphic.Width(), graphic.Height(), maxSide));
    entries_.push_back({name, std::move(copy)});
}

void TBitMapList::Undo(TGraphic& graphic, bool remove, QString& name)
{
    if (entries_.empty())
        return;
    // Restoring before deleting keeps the entry alive while it is copied.
    Restore(Count() - 1, graphic, name);
    if (remove)
        Delete(Count() - 1);
}

void TBitMapList::Restore(int index, TGraphic& graphic, QString& name)
{
    if (!ValidIndex(index))
        return;
    const Entry& entry = entries_[static_cast<size_t>(index)];
    name = entry.name;
    graphic.Assign(*entry.copy);
}

void TBitMapList::Delete(int index)
{
    if (!ValidIndex(index))
        return;
    entries_.erase(entries_.begin() + index);
}

void TBitMapList::Clear()
{
    while (!entries_.empty())
        entries_.pop_back();
}

TRect FitToLongerSide(int w, int h, int n)
{
    // 400x300 with n 100 gives 100x75; portrait 300x400 gives 75x100; a square takes the second
    // branch.
    if (h > w)
        return {0, 0, MulDiv(w, n, h), n};
    return {0, 0, n, MulDiv(h, n, w)};
}

void HalftoneCopy(const TBitmap& source, TBitmap& dest)
{
    // The direct path needs an opaque, non-empty source, a sized destination and a destination
    // format with a known bytes-per-pixel; anything else goes through a halftone stretch on the
    // canvas.
    if (!source.Transparent() && !source.Empty() && !dest.Empty() &&
        GridBytesPerPixel(dest.Image().format()) != 0) {
        // Opaque pixels straight into the destination's own rows.
        const QImage pixels = InGridLayout(source.Image());
        AreaAverageInto(GridOf(pixels), GridOf(dest.MutableImage()));
        dest.Modified();
        return;
    }
    dest.Canvas().StretchMode = smHalftone;
    dest.Canvas().StretchDraw({0, 0, dest.Width(), dest.Height()}, source);
}

void ResizeBitmapHalftone(TBitmap* bitmap, const TRect& r)
{
    if (!bitmap)
        return;
    TBitmap work;
    // Right and Bottom serve as width and height because FitToLongerSide puts the rectangle at the
    // origin.
    work.SetSize(r.Right, r.Bottom);
    HalftoneCopy(*bitmap, work);
    bitmap->Assign(work);
}
