#include "NearestColor.h"

#include <algorithm>
#include <climits>

NearestColor::NearestColor(const QList<QRgb>& palette)
    : size_(static_cast<int>(std::min<qsizetype>(palette.size(), 256))),
      cells_(new std::atomic<std::uint32_t>[kCells]),
      candidates_(new std::uint8_t[kRoom])
{
    for (int i = 0; i < kCells; ++i)
        cells_[static_cast<std::size_t>(i)].store(0, std::memory_order_relaxed);
    for (int i = 0; i < 256; ++i)
        candidates_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i); // the whole palette
    for (int i = 0; i < size_; ++i) {
        red_[static_cast<std::size_t>(i)] = qRed(palette[i]);
        green_[static_cast<std::size_t>(i)] = qGreen(palette[i]);
        blue_[static_cast<std::size_t>(i)] = qBlue(palette[i]);
    }
}

// For any colour p of the cell and any entry j: d(p, j) >= near(j), and the
// nearest entry is at most min over i of far(i) away. So every entry that is
// nearest to some p of the cell, ties included, has near(j) <= that bound,
// and a search of those entries in index order finds what a search of the
// whole palette finds.
std::uint32_t NearestColor::BuildCell(int cell)
{
    const int mask = (1 << kAxisBits) - 1;
    const int span = (1 << kCellBits) - 1;
    const int r0 = ((cell >> (2 * kAxisBits)) & mask) << kCellBits;
    const int g0 = ((cell >> kAxisBits) & mask) << kCellBits;
    const int b0 = (cell & mask) << kCellBits;
    const int r1 = r0 + span, g1 = g0 + span, b1 = b0 + span;
    // Plain loops over the channels, which the compiler turns into vector code.
    std::array<int, 256> nearest;  // only the first size_ entries are used
    std::array<int, 256> farthest;
    for (int i = 0; i < size_; ++i) {
        const int r = red_[static_cast<std::size_t>(i)];
        const int g = green_[static_cast<std::size_t>(i)];
        const int b = blue_[static_cast<std::size_t>(i)];
        const int nr = std::max(0, std::max(r0 - r, r - r1));
        const int ng = std::max(0, std::max(g0 - g, g - g1));
        const int nb = std::max(0, std::max(b0 - b, b - b1));
        const int fr = std::max(r - r0, r1 - r);
        const int fg = std::max(g - g0, g1 - g);
        const int fb = std::max(b - b0, b1 - b);
        nearest[static_cast<std::size_t>(i)] = nr * nr + ng * ng + nb * nb;
        farthest[static_cast<std::size_t>(i)] = fr * fr + fg * fg + fb * fb;
    }
    int bound = INT_MAX;
    for (int i = 0; i < size_; ++i)
        bound = std::min(bound, farthest[static_cast<std::size_t>(i)]);
    std::array<std::uint8_t, 256> list;
    std::uint32_t count = 0;
    for (int i = 0; i < size_; ++i)
        if (nearest[static_cast<std::size_t>(i)] <= bound)
            list[count++] = static_cast<std::uint8_t>(i);
    // Another thread may be making the same list; either copy serves, and
    // the room of the one not kept is only left unused. Should the room run
    // out, the cell searches the whole palette, which finds the same entry.
    const std::uint32_t start = used_.fetch_add(count, std::memory_order_relaxed);
    std::uint32_t made = static_cast<std::uint32_t>(size_);
    if (start + count <= kRoom) {
        std::copy_n(list.begin(), count, &candidates_[start]);
        made = (start << kCountBits) | count;
    }
    std::uint32_t expected = 0;
    if (!cells_[static_cast<std::size_t>(cell)].compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        made = expected;
    return made;
}
