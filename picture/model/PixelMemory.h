#pragma once
// Memory for the pixels of large pictures. A fresh 24-megapixel picture
// takes 96 MB; in pages of 4 KiB that is some 24,000 page faults, each
// clearing its page, before a single pixel is written. Where the system
// offers transparent huge pages on request, the memory of a large image is
// asked for in pages of 2 MiB instead: 48 faults for the same picture.

#include <QImage>

#include <cstddef>

// A new, unfilled image (as QImage(width, height, format)) whose pixel
// memory, when large, is backed by huge pages where the system allows, and
// whose release returns the freed memory beyond the kept amount (see
// KeepFreedPicturesForReuse). Null, as QImage's own, when the memory cannot
// be had.
[[nodiscard]] QImage NewPixelImage(int width, int height, QImage::Format format);

// Asks for huge pages for the pixel memory of an image that is large and not
// yet written to; nothing for small images or where the system has no such
// pages. Pages already written keep their size.
void AdviseHugePages(QImage& image);
// The same for any large block of memory not yet written to.
void AdviseHugePages(void* memory, std::size_t bytes);

// Has the process keep the memory of pictures it lets go and hand it out
// again for the next picture of about the same size (Page Down, a batch),
// instead of returning it to the system and faulting in fresh pages: up to
// keptBytes stay with the process while nothing uses them. Whatever is freed
// beyond that goes back to the system when a large picture is released,
// wherever in the heap it lies. It sets the C library's allocator for the
// whole process, so only a program's start calls it, before any picture is
// made.
void KeepFreedPicturesForReuse(std::size_t keptBytes);

// Returns the process's free memory to the system when there is more of it
// than KeepFreedPicturesForReuse allows; nothing before that was called.
// The release of every large picture made by NewPixelImage calls it.
void ReturnFreedMemoryBeyondKept();
