#include "PictureDialog.h"

#include "picture/io/PicturePreview.h"
#include "picture/io/loading.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>

namespace {
constexpr int kPreviewSide = 160;

// File types by name only. The standard provider reads the start of every
// listed file to guess its type, which blocks on files that never end, such
// as those under /proc.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
    [[nodiscard]] QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + QStringLiteral(" File");
    }
};

// Owns the provider as a child of the dialog made after the dialog's file
// model, so that the model (and its gathering thread) is gone before it.
class TIconProviderHolder : public QObject {
public:
    explicit TIconProviderHolder(QObject* parent) : QObject(parent) {}
    TNameOnlyIconProvider provider;
};
} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent)
    : QFileDialog(parent), previewPool_(std::make_unique<QThreadPool>())
{
    // One preview at a time: a newer choice drops the ones not yet started.
    previewPool_->setMaxThreadCount(1);
    setObjectName(QStringLiteral("OpenDialog"));
    // Qt's own dialog, so that the preview can sit beside the file list.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setIconProvider(&(new TIconProviderHolder(this))->provider);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(kPreviewSide, kPreviewSide + 20);
    preview_->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(preview_, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
}

// The preview under way finishes before the dialog goes; its result is
// then dropped with the dialog.
TOpenPictureDialog::~TOpenPictureDialog()
{
    previewPool_->clear();
    previewPool_->waitForDone();
}

void TOpenPictureDialog::ShowPreview(const QString& fileName)
{
    preview_->clear();
    preview_->setToolTip(QString());
    const std::uint64_t request = ++request_;
    previewPool_->clear();
    pending_ = QFileInfo(fileName).isFile() && IsRegisteredGraphicFile(fileName);
    if (!pending_)
        return;
    const QPointer<TOpenPictureDialog> dialog(this);
    previewPool_->start([dialog, request, fileName] {
        std::optional<PicturePreview> preview = ReadPicturePreview(fileName, kPreviewSide);
        QMetaObject::invokeMethod(
            dialog, [dialog, request, preview = std::move(preview)] {
                if (dialog)
                    dialog->TakePreview(request, preview);
            },
            Qt::QueuedConnection);
    });
}

void TOpenPictureDialog::TakePreview(std::uint64_t request, const std::optional<PicturePreview>& preview)
{
    if (request != request_)
        return; // another file was chosen since
    pending_ = false;
    if (!preview)
        return;
    preview_->setPixmap(QPixmap::fromImage(preview->image));
    preview_->setToolTip(QStringLiteral("%1 x %2").arg(preview->pictureSize.width()).arg(preview->pictureSize.height()));
}
