/*
 * Shows Qt message boxes titled with the application name. Messages and errors block until closed,
 * a notice stays open without blocking, and the replace question defaults to No, so pressing Enter
 * keeps the existing file.
 */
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

bool AskToReplace(QWidget* parent, const QString& fileName)
{
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(fileName);
    return QMessageBox::question(parent, QApplication::applicationName(), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TMessageBoxes::ShowNotice(const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok,
                                QApplication::activeWindow());
    // Nothing keeps the pointer after show() returns, so deleting on close is what frees the box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
