#pragma once
// TTilingDialog: the small dialog of "Tiling...": the gaps between the
// copies across and down as shares of the mark's size, the shift of every
// other row, and the angle of the grid. Every change reaches the mark at
// once (OnChanged), so the view shows the pattern while it is set.

#include "compose/Tiling.h"

#include <QDialog>

#include <functional>

class QDoubleSpinBox;

class TTilingDialog : public QDialog {
    Q_OBJECT
public:
    TTilingDialog(QWidget* parent, const TTiling& tiling);

    // The tiling the fields describe; always shown.
    [[nodiscard]] TTiling Tiling() const;
    // Fired after every change of a field, with Tiling().
    std::function<void(const TTiling&)> OnChanged;

    // The fields, in percent and degrees, for the window's tests.
    QDoubleSpinBox* AcrossBox = nullptr;
    QDoubleSpinBox* DownBox = nullptr;
    QDoubleSpinBox* RowShiftBox = nullptr;
    QDoubleSpinBox* GridAngleBox = nullptr;
};
