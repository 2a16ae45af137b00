#pragma once
// TOpenPictureDialog: an open-file dialog with a preview of the picture
// that is selected, read through the program's own picture readers.

#include <QFileDialog>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QThreadPool;
struct PicturePreview;

class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget* parent);
    ~TOpenPictureDialog() override;

    // The preview: the picture scaled into a small square, its size in the
    // tooltip; empty when nothing readable is selected, or when the picture
    // cannot be previewed cheaply.
    [[nodiscard]] QLabel* Preview() const { return preview_; }
    // Clears the preview and starts making the file's on a thread of the
    // dialog's own; the preview appears when it is ready, unless another
    // file was chosen in the meantime. The dialog never waits for it.
    void ShowPreview(const QString& fileName);
    // True while the preview of the last chosen file is being made.
    [[nodiscard]] bool PreviewPending() const { return pending_; }

private:
    void TakePreview(std::uint64_t request, const std::optional<PicturePreview>& preview);

    QLabel* preview_ = nullptr;
    std::unique_ptr<QThreadPool> previewPool_;
    std::uint64_t request_ = 0;
    bool pending_ = false;
};
