/*
 * Turns a 32-bit pixel grid a quarter turn into a separate target, walking the source in rows of
 * 128 x 128 tiles that RunInBands spreads over threads. Turn holds the source, target and
 * direction. Every copy path (pixel by pixel, 4 x 4 SSE2 blocks, 8 x 8 AVX2 blocks) writes through
 * Target, so direction is handled only there and in the order rows are loaded. Tile picks AVX2
 * when the running CPU reports it, else SSE2 when compiled in, else the plain loop, and finishes
 * the edges that do not fill a whole block pixel by pixel.
 */
#include "PixelRotation.h"

#include "ParallelBands.h"

#include <algorithm>
#include <cassert>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Only on 64-bit GCC-compatible builds, which have __builtin_cpu_supports and the target
// attribute; the AVX2 code is compiled beside the baseline and chosen at run time.
#define QPX_TURN_AVX2 1
#endif

namespace {
// A tile of 128 x 128 pixels reads 64 KB and writes 64 KB: both stay in L2,
// and every target row is written in runs of 512 bytes.
constexpr int kTile = 128;

#if defined(QPX_TURN_AVX2)
[[nodiscard]] bool HasAvx2()
{
    // A function-local static: the CPU query runs once, on the first call, and C++ makes that
    // first initialisation thread-safe.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

struct Turn {
    ConstPixelGrid32 src;
    PixelGrid32 dst;
    bool clockwise;

    // Where the source pixel (x, y) goes.
    [[nodiscard]] std::uint32_t* Target(int x, int y) const
    {
        // Clockwise, source column x becomes target row x and source row y becomes target column
        // height - 1 - y; for a source 5 rows high, pixel (2, 0) lands in row 2, column 4.
        if (clockwise)
            return dst.pixels + static_cast<std::ptrdiff_t>(x) * dst.stride + (src.height - 1 - y);
        return dst.pixels + static_cast<std::ptrdiff_t>(src.width - 1 - x) * dst.stride + y;
    }
    [[nodiscard]] const std::uint32_t* Row(int y) const
    {
        return src.pixels + static_cast<std::ptrdiff_t>(y) * src.stride;
    }

    void OnePixelAtATime(int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* row = Row(y);
            for (int x = x0; x < x1; ++x)
                *Target(x, y) = row[x];
        }
    }

#if defined(__SSE2__)
    // Turns the 4 x 4 block whose top-left source pixel is (x, y).
    void Block4(int x, int y) const
    {
        // Clockwise, each target row holds a source column read upwards, so the
        // source rows are taken bottom first.
        const int order[4] = {clockwise ? 3 : 0, clockwise ? 2 : 1, clockwise ? 1 : 2, clockwise ? 0 : 3};
        // Each load reads four adjacent pixels from x; the caller makes sure x + 4 does not pass
        // the tile's right edge.
        const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(y + order[0]) + x));
        const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(y + order[1]) + x));
        const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(y + order[2]) + x));
        const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(y + order[3]) + x));
        // The unpacks form a 4 x 4 transpose: c[k] ends up holding source column x + k, one pixel
        // from each row in load order.
        const __m128i t0 = _mm_unpacklo_epi32(r0, r1);
        const __m128i t1 = _mm_unpacklo_epi32(r2, r3);
        const __m128i t2 = _mm_unpackhi_epi32(r0, r1);
        const __m128i t3 = _mm_unpackhi_epi32(r2, r3);
        const __m128i c[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                              _mm_unpackhi_epi64(t2, t3)};
        // Row y + order[0] lands in the lowest target column of the four, so each store writes
        // four pixels left to right in target row x + k.
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Target(x + k, y + order[0])), c[k]);
    }
#endif

#if defined(QPX_TURN_AVX2)
    // Turns the 8 x 8 block whose top-left source pixel is (x, y): eight rows
    // are loaded, transposed in registers, and each column is stored as a run
    // of eight pixels of its target row.
    __attribute__((target("avx2"))) void Block8(int x, int y) const
    {
        // Clockwise the rows are loaded bottom first, as in Block4, so lane order matches target
        // column order.
        __m256i r[8];
        for (int i = 0; i < 8; ++i)
            r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Row(y + (clockwise ? 7 - i : i)) + x));
        __m256i t[8];
        for (int i = 0; i < 4; ++i) {
            // Unpacks work within each 128-bit half, so the low half keeps pixels x..x+3 and the
            // high half x+4..x+7 apart.
            t[2 * i] = _mm256_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = _mm256_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
        }
        // u[k] holds columns k and k + 4 of rows 0-3, u[k + 4] those of rows 4-7.
        const __m256i u[8] = {_mm256_unpacklo_epi64(t[0], t[2]), _mm256_unpackhi_epi64(t[0], t[2]),
                              _mm256_unpacklo_epi64(t[1], t[3]), _mm256_unpackhi_epi64(t[1], t[3]),
                              _mm256_unpacklo_epi64(t[4], t[6]), _mm256_unpackhi_epi64(t[4], t[6]),
                              _mm256_unpacklo_epi64(t[5], t[7]), _mm256_unpackhi_epi64(t[5], t[7])};
        // The source row that lands in the lowest target column: row y + 7 clockwise, row y
        // anticlockwise.
        const int first = y + (clockwise ? 7 : 0);
        for (int k = 0; k < 4; ++k) {
            // 0x20 joins the low halves of u[k] and u[k + 4], giving column k of all eight rows;
            // 0x31 joins the high halves, giving column k + 4.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(Target(x + k, first)),
                                _mm256_permute2x128_si256(u[k], u[k + 4], 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(Target(x + k + 4, first)),
                                _mm256_permute2x128_si256(u[k], u[k + 4], 0x31));
        }
    }

    __attribute__((target("avx2"))) void TileAvx2(int x0, int x1, int y0, int y1) const
    {
        // The end of the last whole 8-wide block: for a last tile with x0 = 0 and x1 = 45, xBlocks
        // is 40 and five columns are left over.
        const int xBlocks = x0 + (x1 - x0) / 8 * 8;
        const int yBlocks = y0 + (y1 - y0) / 8 * 8;
        for (int y = y0; y < yBlocks; y += 8)
            for (int x = x0; x < xBlocks; x += 8)
                Block8(x, y);
        // The right strip covers only the block rows and the bottom strip spans the full width, so
        // the corner is copied exactly once.
        OnePixelAtATime(xBlocks, x1, y0, yBlocks);
        OnePixelAtATime(x0, x1, yBlocks, y1);
    }
#endif

    void Tile(int x0, int x1, int y0, int y1) const
    {
#if defined(QPX_TURN_AVX2)
        if (HasAvx2()) {
            TileAvx2(x0, x1, y0, y1);
            return;
        }
#endif
#if defined(__SSE2__)
        const int xBlocks = x0 + (x1 - x0) / 4 * 4;
        const int yBlocks = y0 + (y1 - y0) / 4 * 4;
        for (int y = y0; y < yBlocks; y += 4)
            for (int x = x0; x < xBlocks; x += 4)
                Block4(x, y);
        OnePixelAtATime(xBlocks, x1, y0, yBlocks);
        OnePixelAtATime(x0, x1, yBlocks, y1);
#else
        // Without SSE2, every pixel goes through the plain loop.
        OnePixelAtATime(x0, x1, y0, y1);
#endif
    }

    // Tile row ty covers source rows ty * 128 up to the next 128, clipped to the height; tiles
    // across are clipped to the width in the same way.
    void TileRows(int firstTileRow, int endTileRow) const
    {
        for (int ty = firstTileRow; ty < endTileRow; ++ty) {
            const int y0 = ty * kTile;
            const int y1 = std::min(src.height, y0 + kTile);
            for (int x0 = 0; x0 < src.width; x0 += kTile)
                Tile(x0, std::min(src.width, x0 + kTile), y0, y1);
        }
    }

    void Run() const
    {
        // The target must have the source's size transposed; this is checked only in builds where
        // assert is active.
        assert(dst.width == src.height && dst.height == src.width);
        if (src.width <= 0 || src.height <= 0)
            return;
        // Rounding up: a height of 300 gives 3 tile rows of 128, 128 and 44 rows.
        const int tileRows = (src.height + kTile - 1) / kTile;
        // The cost per item is the pixels in one tile row. Source rows map to distinct target
        // columns in both directions, so bands of tile rows never write the same target pixel.
        RunInBands(tileRows, static_cast<long long>(src.width) * kTile,
                   [this](int begin, int end) { TileRows(begin, end); });
    }
};
} // namespace

void RotatePixelsLeft(ConstPixelGrid32 source, PixelGrid32 target)
{
    // false selects the anticlockwise mapping in Target.
    Turn{source, target, false}.Run();
}

void RotatePixelsRight(ConstPixelGrid32 source, PixelGrid32 target)
{
    Turn{source, target, true}.Run();
}
