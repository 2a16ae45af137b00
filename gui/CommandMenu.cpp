/*
 * Creates an action owned by the window, with a window-wide shortcut. The action joins the menu
 * only when shown is set, and its trigger runs the handler through the dispatch.
 */
#include "CommandMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

QAction* AddCommandItem(QWidget& window, QMenu& menu, TCommandDispatch& dispatch, const QString& caption,
                        const QKeySequence& shortcut, bool shown, std::function<void()> handler)
{
    auto* item = new QAction(caption, &window);
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    window.addAction(item); // shortcuts work whether or not the item is shown
    if (shown)
        menu.addAction(item);
    // The lambda holds the dispatch by reference, so the dispatch must outlive the window.
    QObject::connect(item, &QAction::triggered, &window,
                     [&dispatch, handler = std::move(handler)] { dispatch.Run(handler); });
    return item;
}
