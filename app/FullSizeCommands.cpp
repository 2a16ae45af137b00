// Applying the mark at full size: the mark composed into the picture's own
// pixels by calculation, where the mark window shows it over the view.
#include "MainWindow.h"

#include "compose/Compositor.h"
#include "compose/MarkPlacement.h"
#include "gui/MessageService.h"
#include "mark/MarkWindow.h"

namespace {
const QString kMarkBesideThePicture = QStringLiteral("The mark does not lie over the picture.");
} // namespace

std::optional<TRect> TMainWindow::MarkOnPicture() const
{
    if (!markWindow_ || !markWindow_->isVisible())
        return std::nullopt;
    const TBitmap& bitmap = View->Picture().Bitmap();
    if (bitmap.Empty())
        return std::nullopt;
    // The mark's rectangle on the screen, in the view's coordinates, then in
    // the picture's pixels through the view's placement of the picture.
    const QRect onScreen = markWindow_->MarkScreenRect();
    const QRect inView(View->mapFromGlobal(onScreen.topLeft()), onScreen.size());
    const TRect target = ViewRectToPicture(TRect::FromQRect(inView), View->ViewRect(), bitmap.Width(), bitmap.Height());
    if (PartOnPicture(target, bitmap.Width(), bitmap.Height()).IsEmpty())
        return std::nullopt;
    return target;
}

void TMainWindow::ApplyMarkAtFullSize()
{
    if (!markWindow_ || !markWindow_->isVisible())
        return;
    TBitmap& bitmap = View->Picture().Bitmap();
    if (bitmap.Empty())
        return;
    const std::optional<TRect> target = MarkOnPicture();
    if (!target) {
        messages_.ShowMessage(kMarkBesideThePicture);
        return;
    }
    QImage marked = ComposedPicture(bitmap.Image(), markWindow_->MarkForComposing(), *target);
    // The undo entry shares the unmarked pixels; the zoom and the offsets
    // stay, so the mark lies where it was seen.
    UndoStore.Push(bitmap, kUndoEntryName, 0);
    bitmap.SetImage(std::move(marked));
}
