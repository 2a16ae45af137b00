#include "ErrorDiffusion.h"

#include "picture/model/Error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Nearest palette entry of a colour, remembered for every colour asked once.
// The table covers all 2^24 colours; it is allocated zeroed and lazily by the
// system, so only the pages that the picture's colours touch cost anything.
class NearestColor {
public:
    explicit NearestColor(const QList<QRgb>& palette)
        : size_(static_cast<int>(palette.size())),
          cache_(static_cast<std::uint16_t*>(std::calloc(size_t{1} << 24, sizeof(std::uint16_t))))
    {
        if (!cache_)
            throw EPictureError(QStringLiteral("Out of memory for the colour reduction"));
        for (int i = 0; i < size_; ++i) {
            red_[static_cast<size_t>(i)] = qRed(palette[i]);
            green_[static_cast<size_t>(i)] = qGreen(palette[i]);
            blue_[static_cast<size_t>(i)] = qBlue(palette[i]);
        }
    }

    [[nodiscard]] int operator()(int r, int g, int b)
    {
        std::uint16_t& slot = cache_.get()[(r << 16) | (g << 8) | b];
        if (slot == 0)
            slot = static_cast<std::uint16_t>(Search(r, g, b) + 1);
        return slot - 1;
    }

    [[nodiscard]] int Red(int i) const { return red_[static_cast<size_t>(i)]; }
    [[nodiscard]] int Green(int i) const { return green_[static_cast<size_t>(i)]; }
    [[nodiscard]] int Blue(int i) const { return blue_[static_cast<size_t>(i)]; }

private:
    [[nodiscard]] int Search(int r, int g, int b) const
    {
        int best = 0;
        int bestDistance = 1 << 30;
        for (int i = 0; i < size_; ++i) {
            const int dr = red_[static_cast<size_t>(i)] - r;
            const int dg = green_[static_cast<size_t>(i)] - g;
            const int db = blue_[static_cast<size_t>(i)] - b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }

    struct FreeDeleter {
        void operator()(void* p) const noexcept { std::free(p); }
    };

    int size_;
    std::array<int, 256> red_{}, green_{}, blue_{};
    std::unique_ptr<std::uint16_t, FreeDeleter> cache_;
};

[[nodiscard]] constexpr int Clamp255(int v) noexcept { return v < 0 ? 0 : (v > 255 ? 255 : v); }

} // namespace

QImage DitherToPalette(const QImage& image, const QList<QRgb>& palette)
{
    if (palette.isEmpty() || palette.size() > 256)
        throw EPictureError(QStringLiteral("A palette needs 1 to 256 colours"));
    const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    QImage out(width, pixels.height(), QImage::Format_Indexed8);
    if (out.isNull() && !pixels.isNull())
        throw EPictureError(QStringLiteral("Out of memory for a bitmap of %1x%2").arg(width).arg(pixels.height()));
    out.setColorTable(palette);
    NearestColor nearest(palette);
    // Errors in sixteenths, per channel, for this row and the next, with one
    // spare entry on either side so the edges need no tests.
    const auto span = static_cast<size_t>(width + 2) * 3;
    std::vector<int> current(span, 0), next(span, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* row = out.scanLine(y);
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            int* e = &current[static_cast<size_t>(x + 1) * 3];
            const int r = Clamp255(qRed(in[x]) + (e[0] + 8) / 16);
            const int g = Clamp255(qGreen(in[x]) + (e[1] + 8) / 16);
            const int b = Clamp255(qBlue(in[x]) + (e[2] + 8) / 16);
            const int index = nearest(r, g, b);
            row[x] = static_cast<uchar>(index);
            const std::array<int, 3> error{r - nearest.Red(index), g - nearest.Green(index), b - nearest.Blue(index)};
            int* below = &next[static_cast<size_t>(x + 1) * 3];
            for (int c = 0; c < 3; ++c) {
                const int err = error[static_cast<size_t>(c)];
                e[3 + c] += err * 7;
                below[c - 3] += err * 3;
                below[c] += err * 5;
                below[3 + c] += err;
            }
        }
        std::swap(current, next);
    }
    return out;
}
