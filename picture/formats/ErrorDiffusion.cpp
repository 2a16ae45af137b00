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

// A count that threads wait on to reach a value. On a cache line of its own,
// as neighbouring counts are changed on different threads.
struct alignas(64) Progress {
    std::atomic<int> value{0};
};

// Thrown on a thread that was waiting when another thread failed.
struct Abandoned {};

// Where the dithered rows go: the rows of a whole index image, or a few row
// buffers, each row handed to a sink in order and its buffer then reused.
struct RowTarget {
    uchar* bits = nullptr; // the index image, when there is one
    size_t stride = 0;
    const DitheredRowSink* sink = nullptr;
};

// Floyd-Steinberg on several threads at once, a row each, every row kept
// behind the row above it (a wavefront). A pixel takes error from the three
// pixels above it and the one to its left, so row y may work pixel x once
// row y - 1 has finished pixel x + 1; it waits for x + 2, since pixel x + 2
// above adds to the error that pixel x hands to its right. Each pixel thus
// sees exactly the errors, in the same order, as when the rows are worked
// one after another, and the result is the same to the bit.
//
// Unfinished rows are always consecutive and at most one per thread, so the
// per-row buffers (errors, and indices without an image) form rings of a
// few rows that come round only after their rows are done with.
class WavefrontDither {
public:
    WavefrontDither(const QImage& image, const QList<QRgb>& palette, const RowTarget& target, int threads)
        : pixels_(image),
          nearest_(palette),
          width_(image.width()),
          height_(image.height()),
          target_(target),
          progress_(static_cast<size_t>(height_)),
          errors_(static_cast<size_t>(threads + 2), std::vector<int>(static_cast<size_t>(width_ + 2) * 3, 0))
    {
        if (!target_.bits)
            indices_.assign(static_cast<size_t>(threads + 2), std::vector<uchar>(static_cast<size_t>(width_)));
    }

    // Run by every thread: takes rows in order until none is left.
    void Work()
    {
        std::vector<QRgb> converted;
        try {
            for (int y = nextRow_.fetch_add(1); y < height_ && !abandoned_; y = nextRow_.fetch_add(1))
                DitherRow(y, converted);
        } catch (const Abandoned&) {
            return; // another thread failed and reports it
        } catch (...) {
            Abandon();
            throw;
        }
    }

private:
    // Errors in sixteenths, per channel, of one row; one spare entry on
    // either side so the edges need no tests.
    [[nodiscard]] int* Errors(int y) { return errors_[static_cast<size_t>(y) % errors_.size()].data(); }

    [[nodiscard]] uchar* Indices(int y)
    {
        if (target_.bits)
            return target_.bits + static_cast<size_t>(y) * target_.stride;
        // The buffer's last row must have been handed on.
        WaitFor(handedOn_, y - static_cast<int>(indices_.size()) + 1);
        return indices_[static_cast<size_t>(y) % indices_.size()].data();
    }

    void WaitFor(Progress& progress, int atLeast)
    {
        std::atomic<int>& value = progress.value;
        for (int seen = value.load(std::memory_order_acquire); seen < atLeast;
             seen = value.load(std::memory_order_acquire)) {
            if (abandoned_)
                throw Abandoned{};
            value.wait(seen, std::memory_order_acquire);
        }
        if (abandoned_)
            throw Abandoned{};
    }

    static void Note(Progress& progress, int value)
    {
        progress.value.store(value, std::memory_order_release);
        progress.value.notify_all();
    }

    // Wakes every waiting thread, which then leaves.
    void Abandon()
    {
        abandoned_ = true;
        for (Progress& p : progress_)
            Note(p, INT_MAX);
        Note(handedOn_, INT_MAX);
    }

    void DitherRow(int y, std::vector<QRgb>& converted)
    {
        int* current = Errors(y);
        int* next = Errors(y + 1);
        std::fill(next, next + static_cast<ptrdiff_t>(width_ + 2) * 3, 0);
        const QRgb* in = pixels_.Row(y, converted);
        uchar* row = Indices(y);
        Progress& done = progress_[static_cast<size_t>(y)];
        for (int start = 0; start < width_; start += kChunk) {
            const int end = std::min(width_, start + kChunk);
            if (y > 0)
                WaitFor(progress_[static_cast<size_t>(y) - 1], std::min(width_, end + 2));
            for (int x = start; x < end; ++x) {
                int* e = current + static_cast<ptrdiff_t>(x + 1) * 3;
                const int r = Clamp255(qRed(in[x]) + (e[0] + 8) / 16);
                const int g = Clamp255(qGreen(in[x]) + (e[1] + 8) / 16);
                const int b = Clamp255(qBlue(in[x]) + (e[2] + 8) / 16);
                const int index = nearest_(r, g, b);
                row[x] = static_cast<uchar>(index);
                const std::array<int, 3> error{r - nearest_.Red(index), g - nearest_.Green(index),
                                               b - nearest_.Blue(index)};
                int* below = next + static_cast<ptrdiff_t>(x + 1) * 3;
                for (int c = 0; c < 3; ++c) {
                    const int err = error[static_cast<size_t>(c)];
                    e[3 + c] += err * 7;
                    below[c - 3] += err * 3;
                    below[c] += err * 5;
                    below[3 + c] += err;
                }
            }
            Note(done, end);
        }
        if (target_.sink) {
            WaitFor(handedOn_, y); // the rows above go first
            (*target_.sink)(y, row);
            Note(handedOn_, y + 1);
        }
    }

    const Rgb32Rows pixels_;
    NearestColor nearest_; // shared by the threads
    const int width_;
    const int height_;
    const RowTarget target_;
    std::vector<Progress> progress_; // pixels of each row done, from the left
    Progress handedOn_;              // rows handed to the sink
    std::vector<std::vector<int>> errors_;
    std::vector<std::vector<uchar>> indices_;
    std::atomic<int> nextRow_{0};
    std::atomic<bool> abandoned_{false};
};

void CheckPalette(const QList<QRgb>& palette)
{
    if (palette.isEmpty() || palette.size() > 256)
        throw EPictureError(QStringLiteral("A palette needs 1 to 256 colours"));
}

void Dither(const QImage& image, const QList<QRgb>& palette, const RowTarget& target)
{
    if (image.isNull())
        return;
    // Several threads pay only when each has many rows' worth of pixels.
    const int threads = std::min(kMaxThreads, ThreadsForWork(image.height(), image.width()));
    WavefrontDither dither(image, palette, target, threads);
    RunOnThreads(threads, [&dither] { dither.Work(); });
}
} // namespace

QImage DitherToPalette(const QImage& image, const QList<QRgb>& palette)
{
    CheckPalette(palette);
    QImage out(image.width(), image.height(), QImage::Format_Indexed8);
    if (out.isNull() && !image.isNull())
        throw EPictureError(
            QStringLiteral("Out of memory for a bitmap of %1x%2").arg(image.width()).arg(image.height()));
    out.setColorTable(palette);
    RowTarget target;
    if (!out.isNull()) {
        target.bits = out.bits();
        target.stride = static_cast<size_t>(out.bytesPerLine());
    }
    Dither(image, palette, target);
    return out;
}

void DitherRowsToPalette(const QImage& image, const QList<QRgb>& palette, const DitheredRowSink& take)
{
    CheckPalette(palette);
    RowTarget target;
    target.sink = &take;
    Dither(image, palette, target);
}
