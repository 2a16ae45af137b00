#include "PixelMemory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this, the saving is too small to matter.
constexpr std::size_t kLargeBlock = std::size_t{8} << 20;

// The amount of freed memory the program lets the process keep, as
// KeepFreedPicturesForReuse named it (0: none named, the C library's own
// rules). It stands beside the allocator's settings, which are the
// process's own too, for the release of every large picture to read.
std::atomic<std::size_t> keptFreedBytes{0};

// The release of a large picture's pixels.
void ReleasePixels(void* memory)
{
    std::free(memory);
    ReturnFreedMemoryBeyondKept();
}
} // namespace

void AdviseHugePages(void* memory, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!memory || bytes < kLargeBlock)
        return;
    // The whole huge pages inside the block; a failure only leaves small pages.
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

void AdviseHugePages(QImage& image)
{
    if (!image.isNull() && static_cast<std::size_t>(image.sizeInBytes()) >= kLargeBlock)
        AdviseHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
}

QImage NewPixelImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0 || format == QImage::Format_Invalid)
        return QImage(width, height, format);
    const std::uint64_t bytesPerLine = (std::uint64_t(width) * std::uint64_t(depth) + 31) / 32 * 4;
    const std::uint64_t bytes = bytesPerLine * std::uint64_t(height);
    if (bytes < kLargeBlock || bytes > std::uint64_t(PTRDIFF_MAX))
        return QImage(width, height, format);
    // The pixels of a large picture are the program's own block, so that
    // their release can return what the process keeps beyond its allowance.
    void* memory = std::malloc(static_cast<std::size_t>(bytes));
    if (!memory)
        return {};
    AdviseHugePages(memory, static_cast<std::size_t>(bytes));
    QImage image(static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(bytesPerLine), format,
                 &ReleasePixels, memory);
    if (image.isNull()) {
        std::free(memory);
        return {};
    }
    return image;
}

void KeepFreedPicturesForReuse(std::size_t keptBytes)
{
#if defined(__linux__) && defined(M_MMAP_MAX)
    // glibc gives every block above 32 MB a mapping of its own and unmaps it
    // when it is freed; without such mappings large blocks come from the
    // heap, where a freed picture is handed out again for the next one, and
    // freed memory at the heap's top is kept until it exceeds keptBytes.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(keptBytes, INT_MAX)));
    keptFreedBytes.store(keptBytes, std::memory_order_relaxed);
#else
    (void)keptBytes;
#endif
}

void ReturnFreedMemoryBeyondKept()
{
#if defined(__linux__) && defined(M_MMAP_MAX)
    const std::size_t kept = keptFreedBytes.load(std::memory_order_relaxed);
    if (kept == 0)
        return;
    // The heap's top is trimmed by the C library itself, but a picture freed
    // below a block that lives on stays resident. Once the free memory
    // exceeds the allowance, all of it goes back to the system; the next
    // picture then faults in fresh pages, as without reuse.
    if (mallinfo2().fordblks > kept)
        (void)malloc_trim(0);
#endif
}
