/*
 * Wraps libjpeg compressor and decompressor handles with an error manager that jumps back to the
 * calling helper's setjmp, plus a destination that writes into a growing QByteArray. Warnings that
 * the data ends early or runs into a marker are raised as errors. A few harmless warnings are
 * ignored, and any other warning sets damagedData for the caller to check. StartJpegReading
 * creates a decompressor, caps its memory and reads the header. DeclaresNoMoreThanItHolds then
 * checks the declared picture against size limits and the file's length.
 */
#include "JpegHandles.h"

#include "picture/model/FormatBounds.h"
#include "picture/model/SizeLimits.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <new>

namespace {
// error_exit must not return to libjpeg. This stores the code and text, then jumps to the point
// set by the helper that called into the library.
[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    errors->code = errors->pub.msg_code;
    std::array<char, JMSG_LENGTH_MAX> text{};
    (*errors->pub.format_message)(cinfo, text.data());
    errors->message = QString::fromLocal8Bit(text.data());
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    // Levels 0 and above are trace and informational messages, which carry nothing about damage.
    if (level >= 0)
        return;
    switch (errors->pub.msg_code) {
    case JWRN_JPEG_EOF:
    // OnError never returns, so these cases do not fall through into the ignored ones.
    case JWRN_HIT_MARKER: OnError(cinfo);
    case JWRN_EXTRANEOUS_DATA: // stray bytes between segments: nothing of the picture
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC: return;
    default: errors->damagedData = true; return;
    }
}

void OnOutput(j_common_ptr) {}

// The resize runs inside libjpeg callbacks, where an exception must not escape, so a failed
// allocation is turned into false.
[[nodiscard]] bool Resized(QByteArray& bytes, qsizetype size)
{
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
} // namespace

void InstallJpegErrors(jpeg_common_struct& handle, TJpegErrors& errors)
{
    handle.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = &OnError;
    errors.pub.emit_message = &OnMessage;
    errors.pub.output_message = &OnOutput;
}

TJpegReading::TJpegReading() { InstallJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&cinfo), errors); }

TJpegReading::~TJpegReading()
{
    if (created)
        jpeg_destroy_decompress(&cinfo);
}

TJpegWriting::TJpegWriting()
{
    InstallJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&cinfo), errors);
    destination_.pub.init_destination = &Init;
    destination_.pub.empty_output_buffer = &Grow;
    destination_.pub.term_destination = &Finish;
}

TJpegWriting::~TJpegWriting()
{
    if (created)
        jpeg_destroy_compress(&cinfo);
}

// Must be called before compression starts. The array's current contents are overwritten from the
// start.
void TJpegWriting::WriteInto(QByteArray& out)
{
    destination_.out = &out;
    destination_.used = 0;
    cinfo.dest = &destination_.pub;
}

// The byte array grows under libjpeg, whose frames an exception must not
// cross: memory that cannot be had is libjpeg's own error.
void TJpegWriting::Init(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // The buffer starts at its present capacity or 64 KiB, whichever is larger.
    if (!Resized(*dest->out, std::max<qsizetype>(dest->out->capacity(), qsizetype{1} << 16)))
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->used = 0;
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data());
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size());
}

boolean TJpegWriting::Grow(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // The whole buffer is full when libjpeg asks for more.
    dest->used = dest->out->size();
    // The size doubles each time. For example, a full 65,536-byte buffer grows to 131,072 bytes,
    // with output resuming at offset 65,536.
    if (!Resized(*dest->out, dest->used * 2))
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data()) + dest->used;
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size() - dest->used);
    return TRUE;
}

void TJpegWriting::Finish(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // Trims off the part of the last buffer that libjpeg did not fill.
    dest->out->resize(dest->out->size() - static_cast<qsizetype>(dest->pub.free_in_buffer));
}

bool StartJpegReading(TJpegReading& reading, const QByteArray& file, long memoryLimit)
{
    if (setjmp(reading.errors.jump))
        return false;
    jpeg_create_decompress(&reading.cinfo);
    reading.created = true;
    // The cap must be set right after creation, before the header read allocates anything.
    reading.cinfo.mem->max_memory_to_use = memoryLimit;
    jpeg_mem_src(&reading.cinfo, reinterpret_cast<const unsigned char*>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&reading.cinfo, TRUE);
    return true;
}

bool DeclaresNoMoreThanItHolds(const jpeg_decompress_struct& cinfo, std::size_t fileSize)
{
    const std::int64_t width = cinfo.image_width;
    const std::int64_t height = cinfo.image_height;
    // Refuses empty pictures and pictures over the side or pixel limits before the block count
    // below is trusted.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > kMaxPicturePixels)
        return false;
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += std::uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    // Every block of every component costs at least kJpegBitsPerBlock bits, so a file whose bytes
    // are fewer than the declared blocks need is refused.
    return blocks * format_bounds::kJpegBitsPerBlock / 8 <= fileSize;
}
