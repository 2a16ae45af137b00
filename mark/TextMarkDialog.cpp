/*
 * Builds the text mark dialog's fields and keeps a preview in step with them. Each field's change
 * signal leads to UpdatePreview, which reads the fields back through Text() and draws the result
 * with TextPicture over a two-tone ground. The text colour, outline colour and shadow live in
 * members, not widgets, so Text() joins them with the widgets' values. SetText writes the other
 * way, blocking only the text edit's signal and ending with one more refresh. FillStyles must run
 * whenever the family changes, since the styles on offer depend on it.
 */
#include "TextMarkDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The line height of the preview, in pixels.
constexpr double kPreviewLineHeight = 40;

// Shows the colour's hex code on a button of that colour, with black letters for a lightness above
// 128 and white ones otherwise; e.g. the default white text colour gets black letters, the
// outline's (32, 32, 32) white ones.
void ShowColour(QPushButton* button, const QColor& colour)
{
    button->setText(colour.name(QColor::HexRgb).toUpper());
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                              .arg(colour.name(), colour.lightness() > 128 ? QStringLiteral("black")
                                                                           : QStringLiteral("white")));
}
} // namespace

TTextMarkDialog::TTextMarkDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Text mark"));
    TextEdit = new QPlainTextEdit(this);
    TextEdit->setPlaceholderText(QStringLiteral("© {artist} {year}"));
    TextEdit->setToolTip(QStringLiteral("Fields: {artist}, {copyright}, {year}, {date}, {camera}, {filename}"));
    TextEdit->setFixedHeight(TextEdit->fontMetrics().lineSpacing() * 4);
    FamilyBox = new QFontComboBox(this);
    StyleBox = new QComboBox(this);
    ColourButton = new QPushButton(this);
    auto* outlineColour = new QPushButton(this);
    OutlineBox = new QCheckBox(QStringLiteral("Outline"), this);
    OutlineWidth = new QDoubleSpinBox(this);
    // The width is in percent here; Text() divides it by 100 and SetText multiplies by 100, so 5
    // here is a width of 0.05 of the text's height.
    OutlineWidth->setRange(0.5, 50);
    OutlineWidth->setSuffix(QStringLiteral(" % of the text's height"));
    OutlineWidth->setValue(5);
    ShadowBox = new QCheckBox(QStringLiteral("Shadow"), this);
    AlignmentBox = new QComboBox(this);
    AlignmentBox->addItems({QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")});
    // Text() and SetText turn the index into a TTextAlignment and back by a plain cast, so these
    // items keep the order of that type's values.
    AlignmentBox->setCurrentIndex(1);
    Preview = new QLabel(this);
    Preview->setMinimumSize(360, 120);
    Preview->setAlignment(Qt::AlignCenter);

    auto* outlineRow = new QHBoxLayout;
    outlineRow->addWidget(OutlineBox);
    outlineRow->addWidget(outlineColour);
    outlineRow->addWidget(OutlineWidth);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Text"), TextEdit);
    form->addRow(QStringLiteral("Font"), FamilyBox);
    form->addRow(QStringLiteral("Style"), StyleBox);
    form->addRow(QStringLiteral("Colour"), ColourButton);
    form->addRow(outlineRow);
    form->addRow(ShadowBox);
    form->addRow(QStringLiteral("Lines"), AlignmentBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Preview, 1);
    layout->addWidget(buttons);

    ShowColour(ColourButton, colour_);
    ShowColour(outlineColour, outlineColour_);
    // Fills the styles of the starting family before the first preview reads StyleBox.
    FillStyles();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TextEdit, &QPlainTextEdit::textChanged, this, [this] { UpdatePreview(); });
    // The list of styles is refilled before the preview is drawn, because the preview reads the
    // chosen style from it.
    connect(FamilyBox, &QFontComboBox::currentFontChanged, this, [this] {
        FillStyles();
        UpdatePreview();
    });
    connect(StyleBox, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
    connect(ColourButton, &QPushButton::clicked, this, [this] { ChooseColour(colour_, ColourButton); });
    connect(outlineColour, &QPushButton::clicked, this, [this, outlineColour] {
        ChooseColour(outlineColour_, outlineColour);
    });
    connect(OutlineBox, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(OutlineWidth, &QDoubleSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    connect(ShadowBox, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(AlignmentBox, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    UpdatePreview();
}

TTextMark TTextMarkDialog::Text() const
{
    TTextMark text;
    text.text = TextEdit->toPlainText();
    text.family = FamilyBox->currentFont().family();
    text.style = StyleBox->currentText();
    text.colour = colour_;
    // An unchecked box gives width 0, which SetText reads back as no outline; a checked box at 5
    // gives 0.05.
    text.outline = {outlineColour_, OutlineBox->isChecked() ? OutlineWidth->value() / 100 : 0};
    // The shadow's other settings pass through shadow_ unchanged; only whether it is shown comes
    // from the box.
    text.shadow = shadow_;
    text.shadow.shown = ShadowBox->isChecked();
    text.alignment = static_cast<TTextAlignment>(AlignmentBox->currentIndex());
    return text;
}

void TTextMarkDialog::SetText(const TTextMark& text)
{
    // Only the text edit is silenced; the other fields still redraw the preview as they are set,
    // and the last call draws the finished state.
    const QSignalBlocker blockText(TextEdit);
    TextEdit->setPlainText(text.text);
    // An empty family leaves the current font as it is.
    if (!text.family.isEmpty())
        FamilyBox->setCurrentFont(QFont(text.family));
    FillStyles();
    // Styles are matched regardless of case; when none matches, the one FillStyles chose stays.
    if (const int style = StyleBox->findText(text.style, Qt::MatchFixedString); style >= 0)
        StyleBox->setCurrentIndex(style);
    colour_ = text.colour;
    ShowColour(ColourButton, colour_);
    OutlineBox->setChecked(text.outline.width > 0);
    // A width of 0 or less leaves the outline colour and width box as they were.
    if (text.outline.width > 0) {
        outlineColour_ = text.outline.colour;
        OutlineWidth->setValue(text.outline.width * 100);
    }
    shadow_ = text.shadow;
    ShadowBox->setChecked(text.shadow.shown);
    AlignmentBox->setCurrentIndex(static_cast<int>(text.alignment));
    UpdatePreview();
}

void TTextMarkDialog::FillStyles()
{
    // Blocking the box keeps clearing and refilling from redrawing the preview with an empty or
    // passing style; the callers draw the preview afterwards.
    const QSignalBlocker block(StyleBox);
    const QString was = StyleBox->currentText();
    StyleBox->clear();
    StyleBox->addItems(QFontDatabase::styles(FamilyBox->currentFont().family()));
    // Keeps a style of the same name when the new family has one, such as "Bold" across two
    // families; otherwise the first style.
    const int again = StyleBox->findText(was);
    StyleBox->setCurrentIndex(again >= 0 ? again : 0);
}

void TTextMarkDialog::ChooseColour(QColor& colour, QPushButton* button)
{
    const QColor chosen = QColorDialog::getColor(colour, this);
    // A cancelled colour dialog returns an invalid colour, which leaves the colour unchanged.
    if (!chosen.isValid())
        return;
    colour = chosen;
    ShowColour(button, colour);
    UpdatePreview();
}

void TTextMarkDialog::UpdatePreview()
{
    const QImage text = TextPicture(Text(), kPreviewLineHeight);
    // A null picture empties the preview.
    if (text.isNull()) {
        Preview->setPixmap({});
        return;
    }
    // Over a ground of light and dark halves, as a mark meets photos.
    QImage shown(text.size(), QImage::Format_RGB32);
    QPainter painter(&shown);
    painter.fillRect(0, 0, shown.width() / 2, shown.height(), QColor(215, 215, 210));
    // The right half takes width minus half the width, so an odd pixel is covered: a width of 301
    // gives halves of 150 and 151.
    painter.fillRect(shown.width() / 2, 0, shown.width() - shown.width() / 2, shown.height(), QColor(50, 55, 60));
    painter.drawImage(0, 0, text);
    painter.end();
    Preview->setPixmap(QPixmap::fromImage(shown));
}
