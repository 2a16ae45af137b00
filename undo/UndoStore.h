#pragma once
// TUndoStore: the bounded undo store. Keeps named full copies of earlier
// pictures, oldest first; the latest can be taken back into a picture.

#include "picture/model/Bitmap.h"
#include "picture/model/Rect.h"

#include <QString>
#include <memory>
#include <vector>

class TUndoStore {
public:
    TUndoStore() = default;
    TUndoStore(const TUndoStore&) = delete;
    TUndoStore& operator=(const TUndoStore&) = delete;
    ~TUndoStore() { Clear(); }

    // A negative bound means no bound. Lowering it keeps what is stored.
    [[nodiscard]] int MaxImages() const { return maxImages_; }
    void SetMaxImages(int value) { maxImages_ = value; }

    [[nodiscard]] int Count() const { return static_cast<int>(entries_.size()); }

    // Stores a copy of the graphic under the name as the latest entry, first
    // dropping the oldest when the store is full. With maxSide above 0 the copy
    // is scaled so that its longer side is maxSide.
    void Push(const TGraphic& graphic, const QString& name, int maxSide);
    // Copies the latest entry into the graphic and hands back its name; removes
    // it when remove is set. Does nothing on an empty store.
    void Undo(TGraphic& graphic, bool remove, QString& name);
    void Restore(int index, TGraphic& graphic, QString& name);
    void Delete(int index);
    void Clear();

private:
    struct Entry {
        QString name;
        std::unique_ptr<TBitmap> copy;
    };
    [[nodiscard]] bool ValidIndex(int index) const { return index >= 0 && index < Count(); }

    std::vector<Entry> entries_;
    int maxImages_ = 15;
};
