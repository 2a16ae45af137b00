// File list and navigation: dropped files and folders, and the page keys.
#include "mark1.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void TForm1::DFTDrop(const QStringList&) {}
void TForm1::LoadPictureFile(const QString&) {}
void TForm1::TntFormKeyDown(int, Qt::KeyboardModifiers) {}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { QWidget::dragEnterEvent(event); }
void TForm1::dragMoveEvent(QDragMoveEvent* event) { QWidget::dragMoveEvent(event); }
void TForm1::dropEvent(QDropEvent* event) { QWidget::dropEvent(event); }
