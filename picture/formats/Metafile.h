#pragma once
// TMetafile: an enhanced metafile or a Windows metafile (placeable or
// plain), drawn by playing its records with QPainter.

#include "MetafileScript.h"
#include "picture/model/Graphic.h"

#include <QByteArray>
#include <memory>

class TMetafile : public TGraphic {
public:
    // A metafile draws only what its records draw and leaves the rest of
    // its destination as it was, so it reports itself transparent.
    TMetafile() { SetTransparent(true); }

    [[nodiscard]] int Width() const override { return script_ ? script_->width : 0; }
    [[nodiscard]] int Height() const override { return script_ ? script_->height : 0; }
    // True when the data read was an enhanced metafile.
    [[nodiscard]] bool Enhanced() const { return enhanced_; }

    void Draw(QPainter& painter, const QRect& dest) const override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    // Reads either kind, told apart by its header. Throws EInvalidGraphic
    // for damaged data; the graphic is unchanged then.
    void LoadFromStream(QIODevice& stream) override;
    // Writes the data that was read, unchanged.
    void SaveToStream(QIODevice& stream) const override;
    [[nodiscard]] const char* ClassName() const override { return "TMetafile"; }
    [[nodiscard]] TGraphicKind Kind() const override { return TGraphicKind::Metafile; }

private:
    // Decoded commands are never changed after loading, so copies share them.
    std::shared_ptr<const MetafileScript> script_;
    QByteArray data_;
    bool enhanced_ = false;
};
