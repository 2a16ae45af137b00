/*
 * Builds the tiling dialog's four spin boxes from a TTiling and reads them back. Shares are shown
 * as percents: the constructor multiplies by 100 and Tiling() divides, so a share of 0.5 appears
 * as 50.0 %. Each change of a box calls OnChanged with the whole tiling.
 */
#include "TilingDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {
// The range is set before the value, so the spin box clamps a value outside it. One decimal: a
// share of 0.1234 shows as 12.3 % and comes back as 0.123.
[[nodiscard]] QDoubleSpinBox* NewBox(QWidget* parent, const char* name, double low, double high, double value,
                                     const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setDecimals(1);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}
} // namespace

TTilingDialog::TTilingDialog(QWidget* parent, const TTiling& tiling) : QDialog(parent)
{
    setObjectName(QStringLiteral("TilingDialog"));
    setWindowTitle(QStringLiteral("Tiling"));
    const QString percent = QStringLiteral(" %");
    // The same ranges as the command line's --tile takes.
    AcrossBox = NewBox(this, "AcrossBox", 0, 1000, tiling.across * 100, percent);
    DownBox = NewBox(this, "DownBox", 0, 1000, tiling.down * 100, percent);
    RowShiftBox = NewBox(this, "RowShiftBox", 0, 100, tiling.rowShift * 100, percent);
    GridAngleBox = NewBox(this, "GridAngleBox", -180, 180, tiling.degrees, QStringLiteral("°"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Gap across, of the mark's width:"), AcrossBox);
    form->addRow(QStringLiteral("Gap down, of the mark's height:"), DownBox);
    form->addRow(QStringLiteral("Every other row shifted by:"), RowShiftBox);
    form->addRow(QStringLiteral("Angle of the grid, clockwise:"), GridAngleBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The boxes are filled before these connections, so the starting values fire nothing.
    for (QDoubleSpinBox* box : {AcrossBox, DownBox, RowShiftBox, GridAngleBox})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            // OnChanged is checked at each change, so the caller may set it after construction.
            if (OnChanged)
                OnChanged(Tiling());
        });
}

TTiling TTilingDialog::Tiling() const
{
    TTiling tiling;
    // Whether the mark is tiled is not a field here, so the tiling read back is always marked
    // shown.
    tiling.shown = true;
    tiling.across = AcrossBox->value() / 100;
    tiling.down = DownBox->value() / 100;
    tiling.rowShift = RowShiftBox->value() / 100;
    tiling.degrees = GridAngleBox->value();
    return tiling;
}
