// Each writer from a picture already in memory, side by side with its codec
// library called directly on the same pixels, in one run: what is left over
// after the codec's own time is what our side adds (copies, conversions).
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target writer_bench
//   build/bench/bench/writer_bench
// QPX_BENCH_REPS sets the repetitions (default 5); the figures compared are
// medians of wall time and of the CPU time of the whole process. Both sides
// write to a device that only counts the bytes, so no disk is involved.
// Before the timed runs, one cold run of each side measures its peak memory
// above what the process held before (VmHWM, reset through clear_refs),
// printed with the picture's own pixels: our extra should stay below 0.3
// of them, plus the encoder's buffers.
//
// The pictures are 32-bit photo-like: 6000x4000 for JPEG, Targa, BMP and
// metafile, 2000x1333 for PNG, GIF and JPEG 2000. The peers:
//   jpeg  libjpeg-turbo, quality 90, 32-bit rows given as they are;
//   png   libpng, zlib level 8 with its default adaptive filtering, 32-bit
//         rows given as they are (filler stripped, blue and red swapped);
//   gif   giflib's own colour quantiser (GifQuantizeBuffer, no dithering)
//         and its encoder;
//   jp2   OpenJPEG at the same ratio, resolutions and component count;
//   tga, bmp, emf: no codec library; the floor is handing every row of
//         pixels to the device as it is.
#include "BenchSupport.h"

#include "picture/formats/FormatTable.h"
#include "picture/formats/Jp2Writer.h"
#include "picture/model/Bitmap.h"

#include <QGuiApplication>
#include <QIODevice>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace {
constexpr int kBigWidth = 6000;
constexpr int kBigHeight = 4000;
constexpr int kSmallWidth = 2000;
constexpr int kSmallHeight = 1333;

// Copies every byte into a small buffer that it reuses, as writing to a
// file copies it into the system's cache, and keeps the count; seeks work,
// as the JPEG 2000 writer needs them.
class CountingDevice : public QIODevice {
public:
    CountingDevice() : scratch_(1 << 18) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return size_; }
    bool seek(qint64 pos) override
    {
        QIODevice::seek(pos);
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        for (qint64 done = 0; done < length;) {
            const auto piece =
                static_cast<size_t>(std::min<qint64>(length - done, static_cast<qint64>(scratch_.size())));
            std::memcpy(scratch_.data(), data + done, piece);
            done += static_cast<qint64>(piece);
        }
        benchmark::DoNotOptimize(scratch_.data());
        size_ = std::max(size_, pos() + length);
        return length;
    }

private:
    std::vector<char> scratch_;
    qint64 size_ = 0;
};

// ---- peers -------------------------------------------------------------

struct DiscardingDestination {
    jpeg_destination_mgr pub{};
    std::vector<JOCTET> buffer = std::vector<JOCTET>(1 << 16);
};

void JpegInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<DiscardingDestination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}
boolean JpegEmpty(j_compress_ptr cinfo)
{
    JpegInit(cinfo);
    return TRUE;
}
void JpegTerm(j_compress_ptr) {}

void PeerJpeg(const QImage& image)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    DiscardingDestination dest;
    dest.pub.init_destination = JpegInit;
    dest.pub.empty_output_buffer = JpegEmpty;
    dest.pub.term_destination = JpegTerm;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void PngDiscard(png_structp, png_bytep data, png_size_t) { benchmark::DoNotOptimize(data); }
void PngFlush(png_structp) {}

void PeerPng(const QImage& image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, nullptr, PngDiscard, PngFlush);
    png_set_compression_level(png, 8);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

int GifDiscard(GifFileType*, const GifByteType*, int length) { return length; }

void PeerGif(const QImage& image)
{
    const auto count = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height());
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width());
        for (int x = 0; x < image.width(); ++x) {
            red[at + static_cast<size_t>(x)] = static_cast<GifByteType>(qRed(row[x]));
            green[at + static_cast<size_t>(x)] = static_cast<GifByteType>(qGreen(row[x]));
            blue[at + static_cast<size_t>(x)] = static_cast<GifByteType>(qBlue(row[x]));
        }
    }
    int mapSize = 256;
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    if (GifQuantizeBuffer(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), &mapSize,
                          red.data(), green.data(), blue.data(), indices.data(), map->Colors) == GIF_ERROR)
        throw std::runtime_error("GifQuantizeBuffer failed");
    int error = 0;
    GifFileType* gif = EGifOpen(nullptr, GifDiscard, &error);
    EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr);
    for (int y = 0; y < image.height(); ++y)
        EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()), image.width());
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

OPJ_SIZE_T OpjDiscard(void*, OPJ_SIZE_T size, void*) { return size; }
OPJ_OFF_T OpjSkip(OPJ_OFF_T offset, void*) { return offset; }
OPJ_BOOL OpjSeek(OPJ_OFF_T, void*) { return OPJ_TRUE; }

void PeerJp2(const QImage& image)
{
    constexpr int components = 4;
    const int width = image.width();
    const int height = image.height();
    opj_image_cmptparm_t parms[components]{};
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
    }
    opj_image_t* jp2 = opj_image_create(components, parms, OPJ_CLRSPC_SRGB);
    jp2->x1 = static_cast<OPJ_UINT32>(width);
    jp2->y1 = static_cast<OPJ_UINT32>(height);
    jp2->comps[3].alpha = 1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            jp2->comps[0].data[at + static_cast<size_t>(x)] = qRed(row[x]);
            jp2->comps[1].data[at + static_cast<size_t>(x)] = qGreen(row[x]);
            jp2->comps[2].data[at + static_cast<size_t>(x)] = qBlue(row[x]);
            jp2->comps[3].data[at + static_cast<size_t>(x)] = qAlpha(row[x]);
        }
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = static_cast<float>(Jp2CompressionRatio(width, height, components, 90));
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 1;
    parameters.tcp_mct = 1;
    parameters.numresolution = 6;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &parameters, jp2);
    if (opj_has_thread_support())
        opj_codec_set_threads(codec, std::max(1, QThread::idealThreadCount()));
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_write_function(stream, OpjDiscard);
    opj_stream_set_skip_function(stream, OpjSkip);
    opj_stream_set_seek_function(stream, OpjSeek);
    if (!opj_start_compress(codec, jp2, stream) || !opj_encode(codec, stream) || !opj_end_compress(codec, stream))
        throw std::runtime_error("OpenJPEG failed");
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(jp2);
}

// The floor of a writer without a codec library: every row to the device,
// which copies it.
void PeerRows(const QImage& image)
{
    CountingDevice out;
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
}

// ---- memory ------------------------------------------------------------

// A line of /proc/self/status in kibibytes ("VmRSS", "VmHWM").
[[nodiscard]] long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Peak resident memory that f adds above what the process holds before it,
// in mebibytes; negative when the system cannot tell.
[[nodiscard]] double ExtraPeakMB(const std::function<void()>& f)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5"; // resets the high-water mark to the current size
    }
    const long before = StatusKiB("VmRSS");
    f();
    const long peak = StatusKiB("VmHWM");
    return before < 0 || peak < 0 ? -1.0 : static_cast<double>(peak - before) / 1024.0;
}

struct Case {
    std::string ext;
    const QImage* picture;
    std::function<void(const QImage&)> peer;
    const char* peerName;
};

void OursWrite(const FormatWriter& writer, const TBitmap& bitmap)
{
    CountingDevice out;
    writer.write(bitmap, EmbeddedMetadata{}, out); // a picture without metadata
    if (out.size() == 0)
        throw std::runtime_error("nothing written");
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the metafile writer draws
    benchmark::Initialize(&argc, argv);

    const QImage big = bench::PhotoLike(kBigWidth, kBigHeight);
    const QImage small = bench::PhotoLike(kSmallWidth, kSmallHeight);
    TBitmap bigBitmap;
    bigBitmap.SetImage(big);
    TBitmap smallBitmap;
    smallBitmap.SetImage(small);

    const std::vector<Case> cases{
        {"jpg", &big, PeerJpeg, "libjpeg"},  {"png", &small, PeerPng, "libpng"}, {"gif", &small, PeerGif, "giflib"},
        {"jp2", &small, PeerJp2, "openjpeg"}, {"tga", &big, PeerRows, "rows"},    {"bmp", &big, PeerRows, "rows"},
        {"emf", &big, PeerRows, "rows"},
    };

    std::printf("first (cold) run of each side, with the peak memory it adds:\n");
    std::printf("  %-14s %10s %12s %12s %12s\n", "", "ms", "extra MB", "pixels MB", "(px+extra)/px");
    for (const Case& c : cases) {
        const FormatWriter* writer = WriterForExtension(QString::fromStdString(c.ext));
        if (!writer)
            throw std::runtime_error("no writer for " + c.ext);
        const TBitmap& bitmap = c.picture == &big ? bigBitmap : smallBitmap;
        const double pixelsMB = static_cast<double>(c.picture->sizeInBytes()) / (1024.0 * 1024.0);
        const auto line = [&](const std::string& name, const std::function<void()>& f) {
            double ms = 0;
            const double extra = ExtraPeakMB([&] { ms = bench::MillisecondsOf(f); });
            std::printf("  %-14s %10.1f %12.1f %12.1f %12.2f\n", name.c_str(), ms, extra, pixelsMB,
                        (pixelsMB + extra) / pixelsMB);
        };
        line(c.ext + "/ours", [&] { OursWrite(*writer, bitmap); });
        line(c.ext + "/" + c.peerName, [&] { c.peer(*c.picture); });
    }
    std::printf("\n");

    bench::KeepFreedMemoryWarm();
    for (const Case& c : cases) {
        const FormatWriter* writer = WriterForExtension(QString::fromStdString(c.ext));
        const TBitmap& bitmap = c.picture == &big ? bigBitmap : smallBitmap;
        bench::Register(c.ext + "/ours", [writer, &bitmap] { OursWrite(*writer, bitmap); });
        bench::Register(c.ext + "/" + c.peerName, [&c] { c.peer(*c.picture); });
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nwarm medians of wall time and of process CPU time; peer/ours > 1 means ours is faster\n");
    for (const Case& c : cases)
        reporter.PrintRatio(c.ext + " writer vs " + c.peerName, c.ext + "/ours", c.ext + "/" + c.peerName);
    benchmark::Shutdown();
    return 0;
}
