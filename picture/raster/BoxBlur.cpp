/*
 * Blurs premultiplied pixels in place with three moving-average passes along every row, then three
 * along every column, each spread over threads by RunInBands. The column stage starts only after
 * RunInBands has returned for the rows, so it reads finished row results. Each band keeps its own
 * line buffer.
 */
#include "BoxBlur.h"

#include "ParallelBands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// One box pass over `count` pixels of 4 bytes each, `stride` bytes apart:
// each becomes the mean of the 2 * half + 1 around it, transparent beyond
// the ends.
void BoxPass(std::uint8_t* first, int count, std::ptrdiff_t stride, int half, std::vector<std::uint8_t>& line)
{
    // Outputs are written back over the pixels, so the window reads this unchanged copy.
    line.resize(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i)
        std::copy_n(first + i * stride, 4, line.data() + static_cast<std::ptrdiff_t>(i) * 4);
    const int window = 2 * half + 1;
    int sums[4] = {0, 0, 0, 0};
    // Preloads the first half pixels; at i=0 adding index half then gives the window 0..half, with
    // nothing before 0.
    for (int i = 0; i < std::min(half, count); ++i)
        for (int c = 0; c < 4; ++c)
            sums[c] += line[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c)];
    for (int i = 0; i < count; ++i) {
        const int entering = i + half;
        const int leaving = i - half - 1;
        for (int c = 0; c < 4; ++c) {
            if (entering < count)
                sums[c] += line[static_cast<std::size_t>(entering) * 4 + static_cast<std::size_t>(c)];
            if (leaving >= 0)
                sums[c] -= line[static_cast<std::size_t>(leaving) * 4 + static_cast<std::size_t>(c)];
            // Always divides by the full window, so missing neighbours at the ends count as zero
            // (transparent); adding window/2 rounds halves up, e.g. window 3, sum 10 gives 11/3 =
            // 3.
            first[i * stride + c] = static_cast<std::uint8_t>((sums[c] + window / 2) / window);
        }
    }
}
} // namespace

void BoxBlurInPlace(QImage& image, double radius)
{
    // The negated test also rejects NaN. The window half is lround(radius / 2), at least 1: radius
    // 0.5 gives 1 (window 3), radius 5 gives 3 (window 7).
    if (image.isNull() || !(radius >= 0.5) || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Three boxes of width w spread like a Gaussian of sigma sqrt(3 (w^2 - 1) / 12).
    const int half = std::max(1, static_cast<int>(std::lround(radius / 2)));
    const int width = image.width();
    const int height = image.height();
    const std::ptrdiff_t rowBytes = image.bytesPerLine();
    std::uint8_t* bits = image.bits();
    RunInBands(height, static_cast<long long>(width) * 6, [&](int begin, int end) {
        std::vector<std::uint8_t> line;
        for (int y = begin; y < end; ++y)
            for (int pass = 0; pass < 3; ++pass)
                BoxPass(bits + y * rowBytes, width, 4, half, line);
    });
    // Columns step a whole row (bytesPerLine) between pixels, rows step 4 bytes.
    RunInBands(width, static_cast<long long>(height) * 6, [&](int begin, int end) {
        std::vector<std::uint8_t> line;
        for (int x = begin; x < end; ++x)
            for (int pass = 0; pass < 3; ++pass)
                BoxPass(bits + static_cast<std::ptrdiff_t>(x) * 4, height, rowBytes, half, line);
    });
}
