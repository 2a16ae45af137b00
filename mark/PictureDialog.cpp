#include "PictureDialog.h"

#include "picture/io/loading.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <exception>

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

TTntOpenPictureDialog::TTntOpenPictureDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("OPD1"));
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
    connect(this, &QFileDialog::currentChanged, this, &TTntOpenPictureDialog::ShowPreview);
}

TTntOpenPictureDialog::~TTntOpenPictureDialog() = default;

void TTntOpenPictureDialog::ShowPreview(const QString& fileName)
{
    preview_->clear();
    if (!QFileInfo(fileName).isFile() || !IsRegisteredGraphicFile(fileName))
        return;
    try {
        const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(fileName);
        const QPixmap scaled = QPixmap::fromImage(bitmap->Image())
                                   .scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        preview_->setPixmap(scaled);
        preview_->setToolTip(QStringLiteral("%1 x %2").arg(bitmap->Width()).arg(bitmap->Height()));
    } catch (const std::exception&) {
        // An unreadable file has no preview; opening it reports why.
    }
}
