#pragma once
// "Keys": every key of both windows, those of the menus' hidden items and
// those that belong to no item too, in one window that can stay open beside
// the picture.

#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QTableWidget;

// One key and what it does, in which window.
struct TKeyRow {
    QString key;
    QString command;
    QString window;
};

// The rows for the items of both windows (those with a key), then the keys
// that act without an item.
[[nodiscard]] QList<TKeyRow> KeyRows(const QList<QAction*>& mainItems, const QList<QAction*>& markItems);

class TKeysWindow : public QDialog {
    Q_OBJECT
public:
    TKeysWindow(QWidget* parent, const QList<TKeyRow>& rows);
    [[nodiscard]] QTableWidget* Table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};
