#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

void TMessageBoxes::ShowMessage(const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void TMessageBoxes::ShowError(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text);
}
