// Applying the mark at full size: the mark composed into the picture's own
// pixels by calculation, where the mark window shows it over the view.
#include "mark1.h"

#include "compose/Compositor.h"
#include "compose/MarkPlacement.h"
#include "gui/MessageService.h"
#include "mark/dog.h"

namespace {
const QString kMarkBesideThePicture = QStringLiteral("The mark does not lie over the picture.");
} // namespace

std::optional<TRect> TForm1::MarkOnPicture() const
{
    if (!DOG_Form || !DOG_Form->isVisible())
        return std::nullopt;
    const TBitmap& bitmap = BackImage->Picture().Bitmap();
    if (bitmap.Empty())
        return std::nullopt;
    // The mark's rectangle on the screen, in the view's coordinates, then in
    // the picture's pixels through the view's placement of the picture.
    const QRect onScreen = DOG_Form->MarkScreenRect();
    const QRect inView(BackImage->mapFromGlobal(onScreen.topLeft()), onScreen.size());
    const TRect target =
        ViewRectToPicture(TRect::FromQRect(inView), BackImage->ViewRect(), bitmap.Width(), bitmap.Height());
    if (PartOnPicture(target, bitmap.Width(), bitmap.Height()).IsEmpty())
        return std::nullopt;
    return target;
}

void TForm1::FullSize1Click()
{
    if (!DOG_Form || !DOG_Form->isVisible())
        return;
    TBitmap& bitmap = BackImage->Picture().Bitmap();
    if (bitmap.Empty())
        return;
    const std::optional<TRect> target = MarkOnPicture();
    if (!target) {
        messages_.ShowMessage(kMarkBesideThePicture);
        return;
    }
    QImage marked = ComposedPicture(bitmap.Image(), DOG_Form->MarkForComposing(), *target);
    // The undo entry shares the unmarked pixels; the zoom and the offsets
    // stay, so the mark lies where it was seen.
    BList.Push(bitmap, kUndoEntryName, 0);
    bitmap.SetImage(std::move(marked));
}
