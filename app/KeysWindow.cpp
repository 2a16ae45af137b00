/*
 * Builds the rows of the Keys window and shows them in a three-column table that cannot be edited.
 * KeyRows gathers the main window's items that have a key, then fixed rows for the main window's
 * keys that belong to no item, then the mark window's items and fixed rows, then the keys of the
 * mark inside the view. TKeysWindow only copies the rows it is given into its table, so it keeps
 * no link to the actions, and the caller builds the rows before it opens the window.
 */
#include "KeysWindow.h"

#include "Program.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// These three labels fill the third column, and each row carries exactly one of them.
const QString kMainWindow = QStringLiteral("Main window");
const QString kMarkWindow = QStringLiteral("Mark window");
const QString kMarkInView = QStringLiteral("Mark inside the view");

// Skips separators and items without a shortcut, so an item that only the menu reaches never shows
// up. The key is written in NativeText, the form the platform shows. An item "Open..." with Ctrl+O
// and no status tip gives the row ("Ctrl+O", "Open...", window).
void AddItems(QList<TKeyRow>& rows, const QList<QAction*>& items, const QString& window)
{
    for (const QAction* item : items) {
        if (item->isSeparator() || item->shortcut().isEmpty())
            continue;
        // A terse caption comes with what the item does.
        const QString command =
            item->statusTip().isEmpty() ? item->text() : QStringLiteral("%1: %2").arg(item->text(), item->statusTip());
        rows.append({item->shortcut().toString(QKeySequence::NativeText), command, window});
    }
}
} // namespace

// The table shows the rows in the order they are appended here: main items, fixed main rows, mark
// items, fixed mark rows, then the rows for the mark inside the view. A hidden item with a status
// tip, such as "Inflate" on Down, reads "Inflate: zoom in by one percentage point".
QList<TKeyRow> KeyRows(const QList<QAction*>& mainItems, const QList<QAction*>& markItems)
{
    QList<TKeyRow> rows;
    AddItems(rows, mainItems, kMainWindow);
    rows.append({QStringLiteral("Page Down / Page Up"), QStringLiteral("Next / previous picture of the list"),
                 kMainWindow});
    rows.append({QStringLiteral("Home / End"), QStringLiteral("First / last picture of the list"), kMainWindow});
    rows.append({QStringLiteral("Ctrl + wheel"), QStringLiteral("Zoom in or out"), kMainWindow});
    rows.append({QStringLiteral("Left-button drag"), QStringLiteral("Pan the picture"), kMainWindow});
    rows.append({QStringLiteral("Double click"), QStringLiteral("Proportional view"), kMainWindow});
    rows.append({QStringLiteral("Right click"), QStringLiteral("All commands"), kMainWindow});
    AddItems(rows, markItems, kMarkWindow);
    rows.append({QStringLiteral("Left-button drag"), QStringLiteral("Move the mark"), kMarkWindow});
    rows.append({QStringLiteral("Arrows / Shift+arrows"), QStringLiteral("Move the mark by 1 / 10 pixels"),
                 kMarkWindow});
    rows.append({QStringLiteral("The main window's keys"),
                 QStringLiteral("A, Shift+A, S, Ctrl+S, Ctrl+Z, Page Up/Down, Home, End and F1 act on the main window"),
                 kMarkWindow});
    rows.append({QStringLiteral("Alt + Shift + wheel"),
                 QStringLiteral("Turn the mark by 5° a notch, clockwise towards you"), kMarkWindow});
    rows.append({QStringLiteral("Right click on the mark"), QStringLiteral("The mark's commands"), kMarkWindow});
    rows.append({QStringLiteral("Left-button drag on the mark"), QStringLiteral("Move the mark"), kMarkInView});
    rows.append({QStringLiteral("Drag the mark's corner handle"), QStringLiteral("Grow or shrink the mark"),
                 kMarkInView});
    rows.append({QStringLiteral("Alt + wheel over the mark"), QStringLiteral("Grow or shrink the mark"), kMarkInView});
    rows.append({QStringLiteral("Alt + Shift + wheel over the mark"),
                 QStringLiteral("Turn the mark by 5° a notch, clockwise towards you"), kMarkInView});
    // These three are built as key sequences rather than literal text, so the Alt combinations
    // read in the platform's own notation like the items' keys do.
    rows.append({QKeySequence(Qt::ALT | Qt::Key_Comma).toString(QKeySequence::NativeText) + QStringLiteral(" / ") +
                     QKeySequence(Qt::ALT | Qt::Key_Period).toString(QKeySequence::NativeText) + QStringLiteral(" / ") +
                     QKeySequence(Qt::ALT | Qt::Key_Home).toString(QKeySequence::NativeText),
                 QStringLiteral("Turn the mark left or right by 5°, or straighten it"), kMarkInView});
    rows.append({QStringLiteral("Backspace"), QStringLiteral("Give the arrow keys to the mark"), kMarkInView});
    rows.append({QStringLiteral("Arrows / Shift+arrows"),
                 QStringLiteral("Move the mark by 1 / 10 pixels, after it was dragged or given the keys"),
                 kMarkInView});
    rows.append({QStringLiteral("Esc"), QStringLiteral("Hide the mark"), kMarkInView});
    rows.append({QStringLiteral("Right click on the mark"), QStringLiteral("The mark's commands"), kMarkInView});
    return rows;
}

// The dialog is not modal, so it can stay open beside the picture while the main window keeps
// taking keys.
TKeysWindow::TKeysWindow(QWidget* parent, const QList<TKeyRow>& rows) : QDialog(parent)
{
    setObjectName(QStringLiteral("KeysWindow"));
    setWindowTitle(QStringLiteral("Keys - %1").arg(QString::fromLatin1(kApplicationTitle)));
    setModal(false);
    // The table gets one row per TKeyRow up front; rows.size() is a qsizetype and is narrowed to
    // the int that QTableWidget takes.
    table_ = new QTableWidget(static_cast<int>(rows.size()), 3, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Command"), QStringLiteral("Window")});
    table_->verticalHeader()->hide();
    // Read-only: a double click or a typed key must not edit a row.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < rows.size(); ++i) {
        table_->setItem(i, 0, new QTableWidgetItem(rows[i].key));
        table_->setItem(i, 1, new QTableWidgetItem(rows[i].command));
        table_->setItem(i, 2, new QTableWidgetItem(rows[i].window));
    }
    // The keys and windows as wide as they need, the commands take the rest
    // and wrap, so nothing hides behind a scroll bar.
    table_->setWordWrap(true);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each row grows to fit its command wrapped in the stretched column, so a long command shows
    // in full.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    // This is only the starting size; the layout makes the table fill whatever size the user gives
    // the dialog.
    resize(760, 600);
}
