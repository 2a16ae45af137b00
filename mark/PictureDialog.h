#pragma once
// TTntOpenPictureDialog: an open-file dialog with a preview of the picture
// that is selected, read through the program's own picture readers.

#include <QFileDialog>

class QLabel;

class TTntOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TTntOpenPictureDialog(QWidget* parent);
    ~TTntOpenPictureDialog() override;

    // The preview: the picture scaled into a small square, its size in the
    // tooltip; empty when nothing readable is selected.
    [[nodiscard]] QLabel* Preview() const { return preview_; }
    void ShowPreview(const QString& fileName);

private:
    QLabel* preview_ = nullptr;
};
