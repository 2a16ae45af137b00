#pragma once
// TGraphic: a picture of one kind. Raster kinds hold a QImage; vector kinds
// (metafiles) draw themselves. Every change fires OnChange.

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QPainter;
class QRect;

// The kinds that the view and the conversions treat apart: icons and
// metafiles keep their own transparency; every other kind is plain.
enum class TGraphicKind { Plain, Icon, Metafile };

class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;

    [[nodiscard]] virtual int Width() const = 0;
    [[nodiscard]] virtual int Height() const = 0;
    [[nodiscard]] bool Empty() const { return Width() <= 0 || Height() <= 0; }

    [[nodiscard]] virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);

    [[nodiscard]] virtual QList<QRgb> Palette() const { return {}; }

    // The picture as pixels, when it is a raster kind (shares storage; cheap).
    // Null for vector kinds, which only draw themselves.
    [[nodiscard]] virtual QImage RasterImage() const { return {}; }

    // Draws the whole picture stretched into dest, honouring Transparent.
    virtual void Draw(QPainter& painter, const QRect& dest) const = 0;

    // A new graphic of the same kind with the same content and settings.
    [[nodiscard]] virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // Copies another graphic into this one (a conversion where kinds differ).
    // Throws EPictureError when the kinds cannot be converted.
    virtual void Assign(const TGraphic& source);

    virtual void LoadFromStream(QIODevice& stream) = 0;
    // Reads the picture for a 32-bit bitmap that will keep it drawn over
    // white. A kind that can read straight into 32-bit pixels instead of a
    // narrower layout of its own overrides this and keeps those pixels, so
    // that no narrower copy of a large picture is made on the way.
    virtual void LoadFromStreamFor32Bits(QIODevice& stream) { LoadFromStream(stream); }
    virtual void SaveToStream(QIODevice& stream) const;
    void LoadFromFile(const QString& fileName);

    // The kind's own name, for messages ("TBitmap", "TJPEGImage", ...).
    [[nodiscard]] virtual const char* ClassName() const = 0;
    [[nodiscard]] virtual TGraphicKind Kind() const { return TGraphicKind::Plain; }

    std::function<void()> OnChange;

protected:
    void Changed() const
    {
        if (OnChange)
            OnChange();
    }

private:
    bool transparent_ = false;
};

// Kinds that keep their own transparency in the view and convert specially.
[[nodiscard]] inline bool IsIconGraphic(const TGraphic& g) { return g.Kind() == TGraphicKind::Icon; }
[[nodiscard]] inline bool IsMetafileGraphic(const TGraphic& g) { return g.Kind() == TGraphicKind::Metafile; }
