#pragma once
// TPicture: holder of at most one graphic. Assigning stores a copy; every
// change of the held graphic is forwarded through OnChange.

#include "Bitmap.h"
#include "Graphic.h"

#include <QString>
#include <functional>
#include <memory>

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    virtual ~TPicture();

    [[nodiscard]] TGraphic* Graphic() const { return graphic_.get(); }
    // Stores a copy of the graphic; nullptr empties the holder.
    void SetGraphic(const TGraphic* graphic);
    // Takes ownership of a graphic made for this holder.
    void TakeGraphic(std::unique_ptr<TGraphic> graphic);
    void Assign(const TPicture& source) { SetGraphic(source.Graphic()); }

    // The held graphic as a bitmap. A graphic of another kind, or none, is
    // first replaced by a new, empty bitmap (and the change is reported).
    [[nodiscard]] TBitmap& Bitmap();

    [[nodiscard]] int Width() const { return graphic_ ? graphic_->Width() : 0; }
    [[nodiscard]] int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Writes the held graphic in its own format, replacing an existing file.
    void SaveToFile(const QString& fileName) const;

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    void Hook();

    std::unique_ptr<TGraphic> graphic_;
};
