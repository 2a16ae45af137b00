#include "ErrorDiffusion.h"

#include "NearestColor.h"
#include "Rgb32Rows.h"
#include "picture/model/Error.h"
#include "picture/raster/ParallelBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <vector>

namespace {
[[nodiscard]] constexpr int Clamp255(int v) noexcept { return v < 0 ? 0 : (v > 255 ? 255 : v); }

constexpr int kMaxThreads = 4;
constexpr int kChunk = 64; // pixels of a row between two notes of its progress

// How far a row has got: the pixels finished, from the left. On a cache line
// of its own, as neighbouring rows are worked on different threads.
struct alignas(64) RowProgress {
    std::atomic<int> done{0};
};

// Thrown on a thread that was waiting for a row when another thread failed.
struct Abandoned {};

// Floyd-Steinberg on several threads at once, a row each, every row kept
// behind the row above it (a wavefront). A pixel takes error from the three
// pixels above it and the one to its left, so row y may work pixel x once
// row y - 1 has finished pixel x + 1; it waits for x + 2, since pixel x + 2
// above adds to the error that pixel x hands to its right. Each pixel thus
// sees exactly the errors, in the same order, as when the rows are worked
// one after another, and the result is the same to the bit.
class WavefrontDither {
public:
    WavefrontDither(const QImage& image, QImage& out, const QList<QRgb>& palette, int threads)
        : pixels_(image),
          palette_(palette),
          width_(image.width()),
          height_(image.height()),
          outBits_(out.bits()),
          outStride_(static_cast<size_t>(out.bytesPerLine())),
          progress_(static_cast<size_t>(height_)),
          errors_(static_cast<size_t>(threads + 2), std::vector<int>(static_cast<size_t>(width_ + 2) * 3, 0))
    {
    }

    // Run by every thread: takes rows in order until none is left.
    void Work()
    {
        NearestColor nearest(palette_);
        std::vector<QRgb> converted;
        try {
            for (int y = nextRow_.fetch_add(1); y < height_ && !abandoned_; y = nextRow_.fetch_add(1))
                DitherRow(y, nearest, converted);
        } catch (const Abandoned&) {
            return; // another thread failed and reports it
        } catch (...) {
            Abandon();
            throw;
        }
    }

private:
    // Errors in sixteenths, per channel, of one row; one spare entry on
    // either side so the edges need no tests. Rows share a ring of buffers:
    // unfinished rows are always consecutive and at most one per thread, so
    // a buffer comes round again only after its rows are done with it.
    [[nodiscard]] int* Errors(int y) { return errors_[static_cast<size_t>(y) % errors_.size()].data(); }

    void WaitFor(int y, int pixels)
    {
        std::atomic<int>& done = progress_[static_cast<size_t>(y)].done;
        for (int seen = done.load(std::memory_order_acquire); seen < pixels;
             seen = done.load(std::memory_order_acquire)) {
            if (abandoned_)
                throw Abandoned{};
            done.wait(seen, std::memory_order_acquire);
        }
        if (abandoned_)
            throw Abandoned{};
    }

    void Note(int y, int pixels)
    {
        std::atomic<int>& done = progress_[static_cast<size_t>(y)].done;
        done.store(pixels, std::memory_order_release);
        done.notify_all();
    }

    // Wakes every waiting thread, which then leaves.
    void Abandon()
    {
        abandoned_ = true;
        for (RowProgress& p : progress_) {
            p.done.store(INT_MAX, std::memory_order_release);
            p.done.notify_all();
        }
    }

    void DitherRow(int y, NearestColor& nearest, std::vector<QRgb>& converted)
    {
        int* current = Errors(y);
        int* next = Errors(y + 1);
        std::fill(next, next + static_cast<ptrdiff_t>(width_ + 2) * 3, 0);
        const QRgb* in = pixels_.Row(y, converted);
        uchar* row = outBits_ + static_cast<size_t>(y) * outStride_;
        for (int start = 0; start < width_; start += kChunk) {
            const int end = std::min(width_, start + kChunk);
            if (y > 0)
                WaitFor(y - 1, std::min(width_, end + 2));
            for (int x = start; x < end; ++x) {
                int* e = current + static_cast<ptrdiff_t>(x + 1) * 3;
                const int r = Clamp255(qRed(in[x]) + (e[0] + 8) / 16);
                const int g = Clamp255(qGreen(in[x]) + (e[1] + 8) / 16);
                const int b = Clamp255(qBlue(in[x]) + (e[2] + 8) / 16);
                const int index = nearest(r, g, b);
                row[x] = static_cast<uchar>(index);
                const std::array<int, 3> error{r - nearest.Red(index), g - nearest.Green(index),
                                               b - nearest.Blue(index)};
                int* below = next + static_cast<ptrdiff_t>(x + 1) * 3;
                for (int c = 0; c < 3; ++c) {
                    const int err = error[static_cast<size_t>(c)];
                    e[3 + c] += err * 7;
                    below[c - 3] += err * 3;
                    below[c] += err * 5;
                    below[3 + c] += err;
                }
            }
            Note(y, end);
        }
    }

    const Rgb32Rows pixels_;
    const QList<QRgb>& palette_;
    const int width_;
    const int height_;
    uchar* const outBits_;
    const size_t outStride_;
    std::vector<RowProgress> progress_;
    std::vector<std::vector<int>> errors_;
    std::atomic<int> nextRow_{0};
    std::atomic<bool> abandoned_{false};
};
} // namespace

QImage DitherToPalette(const QImage& image, const QList<QRgb>& palette)
{
    if (palette.isEmpty() || palette.size() > 256)
        throw EPictureError(QStringLiteral("A palette needs 1 to 256 colours"));
    QImage out(image.width(), image.height(), QImage::Format_Indexed8);
    if (out.isNull() && !image.isNull())
        throw EPictureError(
            QStringLiteral("Out of memory for a bitmap of %1x%2").arg(image.width()).arg(image.height()));
    out.setColorTable(palette);
    if (out.isNull())
        return out;
    // Several threads pay only when each has many rows' worth of pixels.
    const int threads = std::min(kMaxThreads, ThreadsForWork(image.height(), image.width()));
    WavefrontDither dither(image, out, palette, threads);
    RunOnThreads(threads, [&dither] { dither.Work(); });
    return out;
}
