#pragma once
// The nearest entry of a palette to a colour, by squared distance in RGB,
// the lowest index among equally near ones: exactly what a search of the
// whole palette finds, but searching only the few entries that can be the
// nearest for some colour of the colour's cell (8x8x8 colours). A cell's
// list is worked out when a colour of it is first asked.

#include <QList>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

class NearestColor {
public:
    explicit NearestColor(const QList<QRgb>& palette);

    [[nodiscard]] int operator()(int r, int g, int b)
    {
        const int cell = ((r >> kCellBits) << (2 * kAxisBits)) | ((g >> kCellBits) << kAxisBits) | (b >> kCellBits);
        std::int32_t start = cellStart_[static_cast<std::size_t>(cell)];
        if (start < 0)
            start = BuildCell(cell);
        const std::uint8_t* entry = &candidates_[static_cast<std::size_t>(start)];
        const int count = cellCount_[static_cast<std::size_t>(cell)];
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

    [[nodiscard]] int Distance(int i, int r, int g, int b) const
    {
        const int dr = red_[static_cast<std::size_t>(i)] - r;
        const int dg = green_[static_cast<std::size_t>(i)] - g;
        const int db = blue_[static_cast<std::size_t>(i)] - b;
        return dr * dr + dg * dg + db * db;
    }

    // Lists the entries that can be nearest for a colour of the cell, in
    // index order, and returns where the list starts.
    std::int32_t BuildCell(int cell);

    int size_;
    std::array<int, 256> red_{}, green_{}, blue_{};
    std::vector<std::int32_t> cellStart_;   // -1 until the cell's list is made
    std::vector<std::uint16_t> cellCount_;
    std::vector<std::uint8_t> candidates_; // the lists, one after another
};
