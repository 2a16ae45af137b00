#pragma once
// The nearest entry of a palette to a colour, by squared distance in RGB,
// the lowest index among equally near ones: exactly what a search of the
// whole palette finds, but searching only the few entries that can be the
// nearest for some colour of the colour's cell (8x8x8 colours). A cell's
// list is worked out when a colour of it is first asked. Several threads
// may ask at once; they share the lists.

#include <QList>
#include <QRgb>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class NearestColor {
public:
    explicit NearestColor(const QList<QRgb>& palette);

    [[nodiscard]] int operator()(int r, int g, int b)
    {
        const int cell = ((r >> kCellBits) << (2 * kAxisBits)) | ((g >> kCellBits) << kAxisBits) | (b >> kCellBits);
        std::uint32_t list = cells_[static_cast<std::size_t>(cell)].load(std::memory_order_acquire);
        if (list == 0)
            list = BuildCell(cell);
        const std::uint8_t* entry = &candidates_[list >> kCountBits];
        const int count = static_cast<int>(list & ((1u << kCountBits) - 1));
        int best = entry[0];
        int bestDistance = Distance(best, r, g, b);
        for (int i = 1; i < count; ++i) {
            const int distance = Distance(entry[i], r, g, b);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = entry[i];
            }
        }
        return best;
    }

    [[nodiscard]] int Red(int i) const { return red_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] int Green(int i) const { return green_[static_cast<std::size_t>(i)]; }
    [[nodiscard]] int Blue(int i) const { return blue_[static_cast<std::size_t>(i)]; }

private:
    static constexpr int kCellBits = 3;             // a cell spans 8 values of each channel
    static constexpr int kAxisBits = 8 - kCellBits; // 32 cells along each channel
    static constexpr int kCells = 1 << (3 * kAxisBits);
    static constexpr int kCountBits = 9; // a list holds 1 to 256 entries
    static constexpr std::uint32_t kRoom = 1u << (32 - kCountBits); // bytes for the lists

    [[nodiscard]] int Distance(int i, int r, int g, int b) const
    {
        const int dr = red_[static_cast<std::size_t>(i)] - r;
        const int dg = green_[static_cast<std::size_t>(i)] - g;
        const int db = blue_[static_cast<std::size_t>(i)] - b;
        return dr * dr + dg * dg + db * db;
    }

    // Lists the entries that can be nearest for a colour of the cell, in
    // index order, and returns the cell's list: where it starts, shifted
    // left by kCountBits, and how many entries it has.
    std::uint32_t BuildCell(int cell);

    int size_;
    std::array<int, 256> red_{}, green_{}, blue_{};
    // Per cell its list as BuildCell returns it; 0 until it is made.
    std::unique_ptr<std::atomic<std::uint32_t>[]> cells_;
    // The lists, one after another, after a list of the whole palette. Room
    // for every cell's longest list is reserved, but only the pages that
    // lists are written to are ever used.
    std::unique_ptr<std::uint8_t[]> candidates_;
    std::atomic<std::uint32_t> used_{256};
};
