// Showing, hiding and focusing the mark window, and the keys it passes on.
#include "mark1.h"

#include "mark/dog.h"

#include <QAction>

void TForm1::Dog1Click()
{
    if (!DOG_Form)
        return;
    DOG_Form->setVisible(!DOG_Form->isVisible());
    // A mark window whose top-left corner lies outside the main window comes
    // to 50 pixels right of and below the main window's corner, on hiding as
    // well as on showing. A corner on the right or bottom edge is outside.
    const QRect bounds = frameGeometry();
    if (!bounds.contains(DOG_Form->pos()))
        DOG_Form->move(bounds.left() + 50, bounds.top() + 50);
}

void TForm1::Switch1Click()
{
    if (!DOG_Form || !DOG_Form->isVisible())
        return;
    DOG_Form->raise();
    DOG_Form->activateWindow();
}

void TForm1::KeyFromMarkWindow(int key, Qt::KeyboardModifiers modifiers)
{
    const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
    for (QAction* item : actions())
        if (item->shortcut() == pressed) {
            item->trigger(); // runs through the dispatch, and only while enabled
            return;
        }
    RunUnlessBusy([&] { TntFormKeyDown(key, modifiers); });
}
