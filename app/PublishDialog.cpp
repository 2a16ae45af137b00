/*
 * Builds the Publish settings dialog from the given settings and reads them back out of its
 * fields. Every field's change signal runs ShowNextCopy. It rebuilds the settings through
 * Settings(), enables the folder and side fields as the choices need, and shows either an error or
 * the next-copy line from the callback. OK is enabled only while there is no error. Several fields
 * stand for optional settings by an item index or by zero, and Settings() decodes them the same
 * way the constructor encodes them.
 */
#include "PublishDialog.h"

#include "picture/formats/FormatTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Item i of the size box is kSizes[i]. The constructor picks the item by the enum's integer value,
// so this order has to agree with the enum's.
constexpr TCopySize kSizes[] = {TCopySize::Full, TCopySize::LongSide, TCopySize::ShortSide, TCopySize::Share};

[[nodiscard]] QString SizeChoice(TCopySize size)
{
    switch (size) {
    case TCopySize::Full: return QStringLiteral("Full size");
    case TCopySize::LongSide: return QStringLiteral("Longer side (px)");
    case TCopySize::ShortSide: return QStringLiteral("Shorter side (px)");
    case TCopySize::Share: return QStringLiteral("Share of the size (%)");
    }
    // Reached only for a value outside the enum, which gives an item with no text.
    return {};
}
} // namespace

TPublishDialog::TPublishDialog(QWidget* parent, const TPublishSettings& settings, NextCopy nextCopy)
    : QDialog(parent), nextCopy_(std::move(nextCopy)), where_(new QComboBox(this)), folder_(new QLineEdit(this)),
      names_(new QLineEdit(this)), size_(new QComboBox(this)), side_(new QSpinBox(this)),
      format_(new QComboBox(this)), quality_(new QSpinBox(this)), subsampling_(new QComboBox(this)),
      metadata_(new QComboBox(this)), next_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("PublishDialog"));
    setWindowTitle(QStringLiteral("Publish settings"));
    where_->setObjectName(QStringLiteral("Where"));
    where_->addItems({QStringLiteral("Beside the original"), QStringLiteral("Into this folder")});
    // An empty folder means beside the original (item 0). Any folder selects item 1.
    where_->setCurrentIndex(settings.folder.isEmpty() ? 0 : 1);
    folder_->setObjectName(QStringLiteral("Folder"));
    folder_->setText(settings.folder);
    auto* choose = new QPushButton(QStringLiteral("Choose..."), this);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the copies"),
                                                                 folder_->text());
        // A cancelled chooser returns an empty string and leaves both fields as they were. A
        // chosen folder also switches Where to the folder item.
        if (!folder.isEmpty()) {
            folder_->setText(folder);
            where_->setCurrentIndex(1);
        }
    });
    auto* whereRow = new QHBoxLayout;
    whereRow->addWidget(where_);
    whereRow->addWidget(folder_, 1);
    whereRow->addWidget(choose);

    names_->setObjectName(QStringLiteral("Names"));
    names_->setText(settings.namePattern);
    names_->setToolTip(QStringLiteral("{name}, {n}, {date} and {ext} are filled in"));

    size_->setObjectName(QStringLiteral("Size"));
    for (const TCopySize size : kSizes)
        size_->addItem(SizeChoice(size));
    size_->setCurrentIndex(static_cast<int>(settings.size));
    side_->setObjectName(QStringLiteral("Side"));
    // The one box holds either pixels or a percentage. The range 1 to 65535 is the same side range
    // a preset file accepts.
    side_->setRange(1, 65535);
    // Share shows its percentage cut to an int, so 37.5 shows as 37. The other choices show the
    // pixel side; under Full, ShowNextCopy disables the box.
    side_->setValue(settings.size == TCopySize::Share ? static_cast<int>(settings.sharePercent) : settings.sidePixels);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(size_);
    sizeRow->addWidget(side_);

    format_->setObjectName(QStringLiteral("Format"));
    // Item 0 carries an empty string as its data. Settings() passes it on as an empty format,
    // meaning the original's format.
    format_->addItem(QStringLiteral("As the original"), QString());
    for (const FormatWriter& writer : WritableFormats())
        format_->addItem(QStringLiteral("%1 (.%2)").arg(writer.caption, writer.extension), writer.extension);
    // findData returns -1 when no item carries that data, and std::max turns this into item 0.
    format_->setCurrentIndex(std::max(0, format_->findData(WritableFormatNamed(settings.format))));
    quality_->setObjectName(QStringLiteral("Quality"));
    quality_->setRange(0, 100);
    quality_->setSpecialValueText(QStringLiteral("90, or the photo's own blocks"));
    // 0 stands for no quality given. The special text shows at 0, and Settings() leaves the
    // quality unset there.
    quality_->setValue(settings.quality.value_or(0));
    subsampling_->setObjectName(QStringLiteral("Subsampling"));
    subsampling_->addItems(
        {QStringLiteral("4:2:0, or the photo's own blocks"), QStringLiteral("4:2:0"), QStringLiteral("4:4:4")});
    // Item 0 means no sampling given, 1 means Half (4:2:0) and 2 means Full (4:4:4). Settings()
    // reads them back the same way.
    subsampling_->setCurrentIndex(!settings.subsampling ? 0 : *settings.subsampling == TChromaSubsampling::Half ? 1 : 2);

    metadata_->setObjectName(QStringLiteral("Metadata"));
    for (const TMetadataPolicy policy : kMetadataPolicies)
        metadata_->addItem(MetadataPolicyText(policy));
    metadata_->setCurrentIndex(static_cast<int>(settings.metadata));

    next_->setObjectName(QStringLiteral("NextCopy"));
    next_->setWordWrap(true);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Where:"), whereRow);
    form->addRow(QStringLiteral("Names:"), names_);
    form->addRow(QStringLiteral("Size:"), sizeRow);
    form->addRow(QStringLiteral("Format:"), format_);
    form->addRow(QStringLiteral("JPEG quality:"), quality_);
    form->addRow(QStringLiteral("Colour sampling:"), subsampling_);
    form->addRow(QStringLiteral("Metadata:"), metadata_);
    form->addRow(next_);
    form->addRow(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (QComboBox* box : {where_, size_, format_, subsampling_, metadata_})
        connect(box, &QComboBox::currentIndexChanged, this, &TPublishDialog::ShowNextCopy);
    for (QLineEdit* line : {folder_, names_})
        connect(line, &QLineEdit::textChanged, this, &TPublishDialog::ShowNextCopy);
    for (QSpinBox* spin : {side_, quality_})
        connect(spin, &QSpinBox::valueChanged, this, &TPublishDialog::ShowNextCopy);
    // Runs once so that the line and the enabled fields match the starting settings before any
    // change.
    ShowNextCopy();
}

TPublishSettings TPublishDialog::Settings() const
{
    TPublishSettings settings;
    // The folder text is trimmed and kept only with item 1. Otherwise the folder is empty and the
    // copies go beside the original.
    settings.folder = where_->currentIndex() == 1 ? folder_->text().trimmed() : QString();
    settings.namePattern = names_->text();
    // Clamped so that an index of -1, from an empty box, or one past the table cannot read outside
    // kSizes.
    settings.size = kSizes[std::clamp(size_->currentIndex(), 0, 3)];
    // Only the value of the chosen kind is set. The other one keeps the value a default-made
    // TPublishSettings gives it.
    if (settings.size == TCopySize::Share)
        settings.sharePercent = side_->value();
    else
        settings.sidePixels = side_->value();
    settings.format = format_->currentData().toString();
    if (quality_->value() > 0)
        settings.quality = quality_->value();
    if (subsampling_->currentIndex() > 0)
        settings.subsampling = subsampling_->currentIndex() == 1 ? TChromaSubsampling::Half : TChromaSubsampling::Full;
    // The index is clamped to 0..3 before it picks from kMetadataPolicies, the list the box was
    // filled from.
    settings.metadata = kMetadataPolicies[static_cast<std::size_t>(std::clamp(metadata_->currentIndex(), 0, 3))];
    return settings;
}

void TPublishDialog::ShowNextCopy()
{
    const TPublishSettings settings = Settings();
    folder_->setEnabled(where_->currentIndex() == 1);
    side_->setEnabled(settings.size != TCopySize::Full);
    QString error = PublishSettingsError(settings);
    // The folder item with a blank or all-space folder is an error even when the settings pass on
    // their own. Settings() would turn it into an empty folder, which means beside the original.
    if (error.isEmpty() && where_->currentIndex() == 1 && settings.folder.isEmpty())
        error = QStringLiteral("Choose the folder of the copies.");
    // The callback is asked only when there is no error, so it always sees settings that passed
    // the checks.
    next_->setText(error.isEmpty() ? nextCopy_(settings) : error);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(error.isEmpty());
}
