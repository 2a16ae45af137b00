#pragma once
// TTNTZoomer: the zooming view whose picture holder loads and saves by
// Unicode file name. Qt is Unicode throughout, so it is the same view.

#include "zoomer.h"

class TTNTZoomer : public TZoomer {
    Q_OBJECT
public:
    explicit TTNTZoomer(QWidget* parent = nullptr);
    [[nodiscard]] TTntPicture& Picture() { return TZoomer::Picture(); }
};
