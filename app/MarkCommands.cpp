// Showing, hiding and focusing the mark, in its window or inside the view,
// and the keys the mark window passes on.
#include "MainWindow.h"

#include "mark/MarkImage.h"
#include "mark/MarkTurning.h"
#include "mark/MarkWindow.h"

#include <QAction>

void TMainWindow::StartMarkMode(TMarkModeSetting setting, bool floatingOffered, bool waylandSession)
{
    markModeSetting_ = std::move(setting);
    floatingOffered_ = floatingOffered;
    SetMarkMode(::StartMarkMode(floatingOffered, waylandSession, markModeSetting_.Remembered()));
}

bool TMainWindow::MarkShown() const
{
    if (markMode_ == TMarkMode::InView)
        return View->MarkLayer().Shown();
    return markWindow_ && markWindow_->isVisible();
}

void TMainWindow::MarkChanged()
{
    if (!markWindow_)
        return;
    const TPicture& shown = markWindow_->MarkImage->Picture();
    View->MarkLayer().SetMark(markWindow_->MarkForComposing(), QSize(shown.Width(), shown.Height()));
    View->update();
}

void TMainWindow::TurnMarkByWheel(int angleDelta)
{
    if (markWindow_)
        markWindow_->TurnBy(WheelTurnSteps(angleDelta));
}

void TMainWindow::FloatingMarkMoved()
{
    if (markWindow_ && markWindow_->Tiling().shown)
        View->update();
}

std::optional<QRectF> TMainWindow::FloatingMarkInView() const
{
    if (markMode_ != TMarkMode::Floating || !markWindow_ || !markWindow_->isVisible())
        return std::nullopt;
    const QRect onScreen = markWindow_->MarkScreenRect();
    return QRectF(QPointF(View->mapFromGlobal(onScreen.topLeft())), QSizeF(onScreen.size()));
}

void TMainWindow::ShowOrHideMark()
{
    if (!markWindow_)
        return;
    if (markMode_ == TMarkMode::InView) {
        if (View->MarkLayer().Shown()) {
            View->HideMarkLayer();
            return;
        }
        // The first showing is centred in the view; later ones show the mark
        // where it was, unless its corner lies outside the view: then it
        // comes to 50 pixels right of and below the view's corner.
        View->ShowMarkLayer();
        const QPointF corner = View->MarkLayerInView().topLeft();
        if (!QRectF(View->rect()).contains(corner))
            View->MoveMarkLayer(QPointF(50, 50) - corner);
        View->MarkLayer().SetSelected(true);
        return;
    }
    markWindow_->setVisible(!markWindow_->isVisible());
    // A mark window whose top-left corner lies outside the main window comes
    // to 50 pixels right of and below the main window's corner, on hiding as
    // well as on showing. A corner on the right or bottom edge is outside.
    const QRect bounds = frameGeometry();
    if (!bounds.contains(markWindow_->pos()))
        markWindow_->move(bounds.left() + 50, bounds.top() + 50);
}

void TMainWindow::SwitchToMarkWindow()
{
    if (markMode_ == TMarkMode::InView) {
        // The mark inside the view takes the arrow keys.
        if (View->MarkLayer().Shown()) {
            View->MarkLayer().SetSelected(true);
            View->update();
        }
        return;
    }
    if (!markWindow_ || !markWindow_->isVisible())
        return;
    markWindow_->raise();
    markWindow_->activateWindow();
}

void TMainWindow::ToggleMarkInsideTheView()
{
    SetMarkMode(MarkInsideTheViewItem->isChecked() ? TMarkMode::InView : TMarkMode::Floating);
    markModeSetting_.Remember(markMode_);
}

void TMainWindow::SetMarkMode(TMarkMode mode)
{
    if (mode == TMarkMode::Floating && !floatingOffered_)
        mode = TMarkMode::InView;
    if (mode != markMode_) {
        const bool shown = MarkShown();
        if (mode == TMarkMode::InView) {
            // The mark comes into the view where its window showed it, at its size there.
            const QPoint corner = markWindow_ ? markWindow_->MarkScreenRect().topLeft() : QPoint();
            if (markWindow_)
                markWindow_->hide();
            markMode_ = mode;
            if (shown)
                View->ShowMarkLayer(QPointF(View->mapFromGlobal(corner)));
        } else {
            const QRectF inView = View->MarkLayerInView();
            View->HideMarkLayer();
            markMode_ = mode;
            if (shown && markWindow_) {
                markWindow_->show();
                markWindow_->move(View->mapToGlobal(inView.topLeft().toPoint()));
            }
        }
    }
    MarkInsideTheViewItem->setChecked(markMode_ == TMarkMode::InView);
    MarkInsideTheViewItem->setEnabled(floatingOffered_);
}

void TMainWindow::KeyFromMarkWindow(int key, Qt::KeyboardModifiers modifiers)
{
    // The rules run now, as they do before a key of this window's own: the
    // states they last gave may predate the mark being shown, the undo store
    // being filled or the picture being cleared.
    ApplyEnablingRules(TPictureRead::LeavingItAsItIs);
    const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
    for (QAction* item : actions())
        if (item->shortcut() == pressed) {
            item->trigger(); // runs through the dispatch, and only while enabled
            return;
        }
    RunUnlessBusy([&] { StepThroughFiles(key, modifiers); });
}
