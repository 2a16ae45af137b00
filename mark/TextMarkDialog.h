#pragma once
// TTextMarkDialog: the small dialog of "Text mark...": the text (several
// lines, fields allowed), its font and style from the system's fonts, its
// colour, an outline, a shadow and the alignment of its lines, with a live
// preview of the text as it will be burnt in.

#include "compose/TextMark.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TTextMarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTextMarkDialog(QWidget* parent);

    // The text mark the dialog's fields describe.
    [[nodiscard]] TTextMark Text() const;
    // Fills the fields from a text mark (the one the window has, or a new one).
    void SetText(const TTextMark& text);

    // The parts, for the window's tests.
    QPlainTextEdit* TextEdit = nullptr;
    QFontComboBox* FamilyBox = nullptr;
    QComboBox* StyleBox = nullptr;
    QPushButton* ColourButton = nullptr;
    QCheckBox* OutlineBox = nullptr;
    QDoubleSpinBox* OutlineWidth = nullptr;
    QCheckBox* ShadowBox = nullptr;
    QComboBox* AlignmentBox = nullptr;
    QLabel* Preview = nullptr;

private:
    void FillStyles();
    void UpdatePreview();
    void ChooseColour(QColor& colour, QPushButton* button);

    QColor colour_ = Qt::white;
    QColor outlineColour_ = QColor(32, 32, 32);
    TTextShadow shadow_;
};
