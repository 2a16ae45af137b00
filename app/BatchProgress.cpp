/*
 * Builds a progress dialog with a label, a bar running from 0 to the file count, and a Cancel
 * button. Cancelling, by the button or by reject, takes effect once: it disables the button,
 * freezes the label on a finishing note and emits CancelAsked, and the dialog stays open.
 */
#include "BatchProgress.h"

#include "Program.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TBatchProgress::TBatchProgress(QWidget* parent, int fileCount) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchProgress"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    // Window-modal: the parent window is blocked while the dialog is up.
    setWindowModality(Qt::WindowModal);
    label_ = new QLabel(QStringLiteral("Marking file 1 of %1").arg(fileCount), this);
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, fileCount);
    bar_->setValue(0);
    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    connect(cancel_, &QPushButton::clicked, this, &TBatchProgress::AskToCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
}

void TBatchProgress::SetDone(int done, const QString& text)
{
    bar_->setValue(done);
    // After a cancel, the bar still advances but the label keeps its finishing note.
    if (!cancelled_)
        label_->setText(text);
}

QString TBatchProgress::Text() const { return label_->text(); }

void TBatchProgress::reject() { AskToCancel(); }

void TBatchProgress::AskToCancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    cancel_->setEnabled(false);
    label_->setText(QStringLiteral("Finishing the files in progress..."));
    emit CancelAsked();
}
