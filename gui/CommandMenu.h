#pragma once
// The command items of a window: each has a caption and a shortcut that works
// on the window whether or not the item shows in its popup menu, and runs its
// handler through the window's command dispatch.

#include "CommandDispatch.h"

#include <QKeySequence>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// Adds the item to the window, and to the menu when shown is set.
QAction* AddCommandItem(QWidget& window, QMenu& menu, TCommandDispatch& dispatch, const QString& caption,
                        const QKeySequence& shortcut, bool shown, std::function<void()> handler);
