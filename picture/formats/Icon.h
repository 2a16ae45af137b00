#pragma once
// Windows icons (.ico; cursor files share the layout): a directory of
// pictures of several sizes, each a device-independent bitmap with an AND
// mask or a PNG file. The picture chosen is the one that suits the size the
// program draws icons at.

#include "picture/model/RasterGraphic.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

struct IconEntry {
    int width = 0;  // as the directory gives it; 0 there stands for 256
    int height = 0;
    int bitCount = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// The directory of an icon file. Throws EInvalidGraphic when it is damaged or
// names data outside the file.
[[nodiscard]] std::vector<IconEntry> ReadIconDirectory(const QByteArray& data);

// The index of the entry to show at wanted x wanted pixels: that size, else
// the smallest larger one, else the largest; the most colours among equals.
[[nodiscard]] std::size_t ChooseIconEntry(const std::vector<IconEntry>& entries, int wanted);

// Decodes the entry that suits wanted x wanted pixels into Format_ARGB32.
// Throws EInvalidGraphic for damaged or unsupported data.
[[nodiscard]] QImage ReadIcon(const QByteArray& data, int wanted = 64);

class TIcon : public TRasterGraphic {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;
    void Assign(const TGraphic& source) override;
    void LoadFromStream(QIODevice& stream) override;
    // Writes the icon file as it was read, every size included.
    void SaveToStream(QIODevice& stream) const override;
    [[nodiscard]] const char* ClassName() const override { return "TIcon"; }
    [[nodiscard]] TGraphicKind Kind() const override { return TGraphicKind::Icon; }

private:
    QByteArray file_;
};
