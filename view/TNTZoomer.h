#pragma once
// TTNTZoomer: the zooming view whose picture holder loads and saves by
// Unicode file name. Qt is Unicode throughout, so it is the same view.

#include "zoomer.h"

#include "picture/io/TntPicture.h"

class TTNTZoomer : public TZoomer {
    Q_OBJECT
public:
    explicit TTNTZoomer(QWidget* parent = nullptr);
    // The holder is the one made in the constructor, so the cast is exact.
    [[nodiscard]] TTntPicture& Picture() { return static_cast<TTntPicture&>(TZoomer::Picture()); }
    [[nodiscard]] const TTntPicture& Picture() const
    {
        return static_cast<const TTntPicture&>(TZoomer::Picture());
    }
};
