#include "PixelMemory.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#ifdef __linux__
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this, the saving is too small to matter.
constexpr std::size_t kLargeBlock = std::size_t{8} << 20;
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
    QImage image(width, height, format);
    AdviseHugePages(image);
    return image;
}

void KeepFreedPicturesForReuse(std::size_t keptBytes)
{
#if defined(__linux__) && defined(M_MMAP_MAX)
    // glibc gives every block above 32 MB a mapping of its own and unmaps it
    // when it is freed; without such mappings large blocks come from the
    // heap, and freed memory at its top is kept until it exceeds keptBytes.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(keptBytes, INT_MAX)));
#else
    (void)keptBytes;
#endif
}
