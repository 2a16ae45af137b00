// Applying the mark at full size: the mark composed into the picture's own
// pixels by calculation, where the mark window or the view shows it.
#include "MainWindow.h"

#include "compose/Compositor.h"
#include "compose/MarkPlacement.h"
#include "compose/SeenDrawing.h"
#include "compose/TextMarkSource.h"
#include "gui/MessageService.h"
#include "mark/MarkWindow.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kMarkBesideThePicture = QStringLiteral("The mark does not lie over the picture.");

// A text mark with fields, filled from the picture on show: its width and
// centre stay where it was seen, its height follows the filled text.
void FillFields(TLaidMark& laid, const QString& fileName, const TPhotoMetadata& metadata)
{
    if (!IsTextMark(laid.mark) || !HasFields(laid.mark.text.text))
        return;
    laid.mark = MarkForPicture(laid.mark, PictureFieldsOf(fileName, metadata.Fields()));
    const QSize source = laid.mark.source.size();
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(laid.target.Width()) *
                                                                 source.height() / source.width())));
    const int top = (laid.target.Top + laid.target.Bottom - height) / 2;
    const TRect target{laid.target.Left, top, laid.target.Right, top + height};
    // What was seen of the mark's box, grown or shrunk with it.
    laid.clip = {laid.clip.Left, std::min(laid.clip.Top, target.Top), laid.clip.Right,
                 std::max(laid.clip.Bottom, target.Bottom)};
    laid.target = target;
}
} // namespace

bool TMainWindow::MarkLeavesSomething()
{
    if (!markWindow_)
        return true;
    const TMarkSettings mark = markWindow_->MarkForComposing();
    if (!KeyEmptiesMark(mark.source, mark.key))
        return true;
    messages_.ShowMessage(
        QStringLiteral("The key colour %1 leaves nothing of the mark; switch off \"Transparency\" in the mark's menu")
            .arg(KeyColourName(mark.key.colour)));
    return false;
}

std::optional<TMarkSeen> TMainWindow::MarkOnPicture() const
{
    if (!markWindow_ || !MarkShown())
        return std::nullopt;
    const TBitmap& bitmap = View->Picture().Bitmap();
    if (bitmap.Empty())
        return std::nullopt;
    // Inside the view the mark is kept in the picture's pixels: it is taken
    // as it is, without any mapping through the screen.
    if (markMode_ == TMarkMode::InView)
        return View->MarkLayerSeen();
    // The mark's rectangle on the screen, in the view's coordinates, then in
    // the picture's pixels through the view's placement of the picture. Only
    // what the view's area shows of the picture counts: the view lies above
    // the status line, so that is left out too.
    const QRect onScreen = markWindow_->MarkScreenRect();
    const QRect inView(View->mapFromGlobal(onScreen.topLeft()), onScreen.size());
    return MarkSeenOnPicture(TRect::FromQRect(inView), TRect{0, 0, View->width(), View->height()}, View->ViewRect(),
                             bitmap.Width(), bitmap.Height());
}

void TMainWindow::ApplyMarkAtFullSize()
{
    if (!markWindow_ || !MarkShown())
        return;
    TBitmap& bitmap = View->Picture().Bitmap();
    if (bitmap.Empty())
        return;
    const std::optional<TMarkSeen> onPicture = MarkOnPicture();
    if (!onPicture) {
        messages_.ShowMessage(kMarkBesideThePicture);
        return;
    }
    if (!MarkLeavesSomething())
        return;
    // The mark keeps its size and place; only the part of it that was seen
    // over the picture is laid on.
    TLaidMark laid{markWindow_->MarkForComposing(), onPicture->mark, onPicture->seen};
    FillFields(laid, CurrentFileName(), PhotoMetadata());
    // A turned mark is seen beyond its box, a tiled one all over the picture.
    const TRect viewArea{0, 0, View->width(), View->height()};
    const std::optional<TMarkSeen> shown =
        MarkSeenOnPicture(viewArea, viewArea, View->ViewRect(), bitmap.Width(), bitmap.Height());
    laid.clip = SeenDrawing(laid.mark, laid.target, laid.clip, shown ? shown->seen : TRect{},
                            QSize(bitmap.Width(), bitmap.Height()));
    QImage marked = ComposedPicture(bitmap.Image(), laid.mark, laid.target, laid.clip);
    // The undo entry shares the unmarked pixels; the zoom and the offsets
    // stay, so the mark lies where it was seen.
    const qint64 unmarked = bitmap.Image().cacheKey();
    UndoStore.Push(bitmap, kUndoEntryName, 0);
    bitmap.SetImage(std::move(marked));
    fullSizeMarks_.Applied(unmarked, laid, bitmap.Image());
    SayWhatHappened(FullSizeApplyReport(MarkEnlargement(laid.mark.source.size(), laid.target)));
}
