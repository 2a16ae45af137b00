// Showing, hiding and focusing the mark window, and the keys it passes on.
#include "MainWindow.h"

#include "mark/MarkWindow.h"

#include <QAction>

void TMainWindow::ShowOrHideMark()
{
    if (!markWindow_)
        return;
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
    if (!markWindow_ || !markWindow_->isVisible())
        return;
    markWindow_->raise();
    markWindow_->activateWindow();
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
