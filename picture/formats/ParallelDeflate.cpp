/*
 * Compresses a picture's rows into one zlib stream by splitting them into bands of about 256 KiB
 * and deflating each band on its own thread as a raw stream primed with up to 32 KiB of the rows
 * before it. DeflateRowsInBands plans the bands, sends the two-byte header to the sink, then
 * handles the bands in waves. In each wave, RunInBands fills one BandResult per band. Back on the
 * calling thread, their bytes go to the sink in band order while their Adler-32 checksums are
 * combined into the big-endian trailer that closes the stream.
 */
#include "ParallelDeflate.h"

#include "picture/model/Error.h"
#include "picture/raster/ParallelBands.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include <zlib.h>

namespace {
constexpr std::size_t kWindow = 32768; // deflate's window: what a band is primed with
// About this much data a band: large enough that the flush and the priming
// cost little of the ratio, small enough to share the work well.
constexpr std::size_t kBandBytes = 256 * 1024;
// Gives the 32 KiB window; it is passed negated to deflateInit2, so each band is raw deflate with
// no header or trailer of its own.
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;

// A raw deflate stream that ends itself on every path.
class RawDeflater {
public:
    explicit RawDeflater(const DeflateSettings& settings)
    {
        if (deflateInit2(&stream_, settings.level, Z_DEFLATED, -kWindowBits, kMemLevel, settings.strategy) != Z_OK)
            throw EPictureError(QStringLiteral("Out of memory for the deflate compressor"));
    }
    // The destructor ends the z_stream, so a copy would end the same stream twice.
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;
    ~RawDeflater() { deflateEnd(&stream_); }

    void Prime(const std::uint8_t* dictionary, std::size_t length)
    {
        // A band with no rows before it has nothing to prime with; the dictionary must be set
        // before the first deflate call on the stream.
        if (length > 0 && deflateSetDictionary(&stream_, dictionary, static_cast<uInt>(length)) != Z_OK)
            throw EPictureError(QStringLiteral("The deflate compressor refused its dictionary"));
    }

    // All of data, ended by a sync flush or, for the last band, by the end
    // of the stream.
    [[nodiscard]] std::vector<std::uint8_t> Compress(const std::uint8_t* data, std::size_t length, bool last)
    {
        // deflateBound covers the band's worst case, and the spare bytes leave room for the
        // sync-flush marker or the final block; the loop grows the buffer should that still fall
        // short.
        std::vector<std::uint8_t> out(deflateBound(&stream_, static_cast<uLong>(length)) + 64);
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(length);
        std::size_t produced = 0;
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            // A full buffer is doubled, so deflate always has room to continue.
            if (produced == out.size())
                out.resize(out.size() * 2);
            stream_.next_out = out.data() + produced;
            stream_.avail_out = static_cast<uInt>(out.size() - produced);
            const int result = deflate(&stream_, flush);
            produced = out.size() - stream_.avail_out;
            if (result == Z_STREAM_END)
                break;
            // Z_BUF_ERROR only means deflate could make no progress on this call, so it is not
            // treated as a failure.
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw EPictureError(QStringLiteral("Deflate compression failed"));
            // By zlib's rule a flush is finished only when deflate returns with output space to
            // spare; with avail_out at zero it must be called again.
            if (!last && stream_.avail_in == 0 && stream_.avail_out != 0)
                break; // the flush is complete
        }
        out.resize(produced);
        return out;
    }

private:
    z_stream stream_{};
};

// The band's Adler-32 and uncompressed length let adler32_combine fold it into the checksum of the
// whole data in order.
struct BandResult {
    std::vector<std::uint8_t> compressed;
    uLong adler = 0;
    std::size_t length = 0;
};

struct BandPlan {
    int rowCount = 0;
    std::size_t rowBytes = 0;
    int rowsPerBand = 1;
    int bandCount = 1;
};

// With rowBytes 3000, rowsPerBand is 262144 / 3000 = 87, and 1000 rows give (1000 + 86) / 87 = 12
// bands. Zero rows still give one band, which ends the stream.
[[nodiscard]] BandPlan PlanBands(int rowCount, std::size_t rowBytes)
{
    BandPlan plan{rowCount, rowBytes};
    plan.rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / std::max<std::size_t>(1, rowBytes)));
    plan.bandCount = std::max(1, (rowCount + plan.rowsPerBand - 1) / plan.rowsPerBand);
    return plan;
}

[[nodiscard]] BandResult CompressBand(const BandPlan& plan, int band, const DeflateRowSource& source,
                                      const DeflateSettings& settings)
{
    const int begin = band * plan.rowsPerBand;
    const int end = std::min(plan.rowCount, begin + plan.rowsPerBand);
    // The rows before the band that fill deflate's window.
    const int windowRows =
        std::min(begin, static_cast<int>((kWindow + plan.rowBytes - 1) / std::max<std::size_t>(1, plan.rowBytes)));
    // The buffer holds the window rows first, then the band's own rows, as one contiguous run from
    // the source.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(end - begin + windowRows) * plan.rowBytes);
    // This is false only for an empty band, where the source is not called at all.
    if (end > begin - windowRows)
        source(begin - windowRows, end, rows.data());
    const std::size_t before = static_cast<std::size_t>(windowRows) * plan.rowBytes;
    const std::uint8_t* data = rows.data() + before;
    const std::size_t length = rows.size() - before;

    RawDeflater deflater(settings);
    // Whole window rows can exceed 32 KiB; with 3000-byte rows, 11 rows give 33000 bytes, of which
    // only the last 32768 prime the deflater.
    const std::size_t primed = std::min(before, kWindow);
    deflater.Prime(data - primed, primed);
    BandResult result;
    // Only the last band ends with Z_FINISH; every earlier band ends with a sync flush, so the
    // bands join byte-aligned.
    result.compressed = deflater.Compress(data, length, band == plan.bandCount - 1);
    result.adler = adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(length));
    result.length = length;
    return result;
}

// The two bytes before the deflate data: 32 KiB window, and the level class
// zlib itself would note.
[[nodiscard]] std::array<std::uint8_t, 2> ZlibHeader(const DeflateSettings& settings)
{
    // Picks the FLEVEL class that zlib would write: 0 for Huffman-only, RLE and fixed strategies
    // or levels below 2, 1 below 6, 2 at 6 or the default, and 3 above.
    int levelClass = 3;
    if (settings.strategy >= Z_HUFFMAN_ONLY || settings.level < 2)
        levelClass = 0;
    else if (settings.level < 6)
        levelClass = 1;
    else if (settings.level == 6 || settings.level == Z_DEFAULT_COMPRESSION)
        levelClass = 2;
    unsigned header = ((Z_DEFLATED + ((kWindowBits - 8) << 4)) << 8) | static_cast<unsigned>(levelClass << 6);
    // Makes the 16-bit header a multiple of 31. At level 6, 0x7880 = 30848 leaves 3 over 31, so
    // adding 28 gives 0x789C.
    header += 31 - header % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header & 0xFF)};
}
} // namespace

void DeflateRowsInBands(int rowCount, std::size_t rowBytes, const DeflateRowSource& source,
                        const DeflateSettings& settings, const DeflateSink& sink)
{
    const BandPlan plan = PlanBands(std::max(rowCount, 0), rowBytes);
    const auto header = ZlibHeader(settings);
    sink(header);
    uLong adler = adler32(0, nullptr, 0);
    // Bands go out in waves, so only a few bands' data are held at once
    // however large the picture is.
    const int wave = static_cast<int>(std::max(4u, 4 * std::thread::hardware_concurrency()));
    const long long costPerBand = static_cast<long long>(plan.rowsPerBand) * static_cast<long long>(rowBytes) * 4;
    for (int first = 0; first < plan.bandCount; first += wave) {
        const int count = std::min(wave, plan.bandCount - first);
        std::vector<BandResult> results(static_cast<std::size_t>(count));
        // Each band writes only its own slot in results, so the workers share nothing else, while
        // the source is called from several threads at once.
        RunInBands(count, costPerBand, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                results[static_cast<std::size_t>(i)] = CompressBand(plan, first + i, source, settings);
        });
        for (const BandResult& result : results) {
            sink(result.compressed);
            adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.length));
        }
    }
    // The trailer is the Adler-32 of all the uncompressed rows, most significant byte first.
    const std::array<std::uint8_t, 4> trailer{static_cast<std::uint8_t>(adler >> 24),
                                              static_cast<std::uint8_t>(adler >> 16),
                                              static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
    sink(trailer);
}
