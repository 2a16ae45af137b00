#pragma once
// "Publish settings...": where "Save" and "Apply mark to all files" put
// their copies, under which names, at what size, in which format and coding
// and with how much of the photo's metadata; a line below shows what the
// next copy will be.

#include "compose/PublishSettings.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class TPublishDialog : public QDialog {
    Q_OBJECT

public:
    // What the next copy will be under the settings, as the line shows it;
    // an error text when there is none to show.
    using NextCopy = std::function<QString(const TPublishSettings&)>;

    TPublishDialog(QWidget* parent, const TPublishSettings& settings, NextCopy nextCopy);

    // The settings as the dialog's fields give them.
    [[nodiscard]] TPublishSettings Settings() const;

private:
    void ShowNextCopy();

    NextCopy nextCopy_;
    QComboBox* where_;
    QLineEdit* folder_;
    QLineEdit* names_;
    QComboBox* size_;
    QSpinBox* side_;
    QComboBox* format_;
    QSpinBox* quality_;
    QComboBox* subsampling_;
    QComboBox* metadata_;
    QLabel* next_;
    QDialogButtonBox* buttons_;
};
