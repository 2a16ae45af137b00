#pragma once
// The progress window of "Apply mark to all files": how many files are done,
// the file being marked, the time left, and a Cancel button. Cancel does not
// close it: the files in flight are finished so that every copy is whole,
// and the window says so until the batch has stopped and its owner closes it.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TBatchProgress : public QDialog {
    Q_OBJECT
public:
    TBatchProgress(QWidget* parent, int fileCount);

    // One more file is done; next names the one being marked now.
    void SetDone(int done, const QString& text);
    [[nodiscard]] bool Cancelled() const { return cancelled_; }
    [[nodiscard]] QString Text() const;
    [[nodiscard]] QPushButton* CancelButton() const { return cancel_; }

signals:
    void CancelAsked();

protected:
    // Esc and the window's close button ask to cancel as the button does.
    void reject() override;

private:
    void AskToCancel();

    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool cancelled_ = false;
};
