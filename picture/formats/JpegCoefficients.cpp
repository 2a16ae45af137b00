/*
 * Holds every block of a JPEG file as libjpeg's coefficient arrays, lets callers copy block
 * regions out of and into them, and writes a new file from them. Read must succeed before anything
 * else. It installs a progress hook that records each scan's parameters, so Written can repeat the
 * file's scan sequence along with its critical parameters, coding and restart interval. Get, Put
 * and Written all work on the one decompressor and its virtual arrays, which live as long as the
 * object. Each helper that calls libjpeg sets its own jump point, so an error inside the library
 * becomes false or null.
 */
#include "JpegCoefficients.h"

#include "JpegDecode.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

// libjpeg hands back only a pointer to pub, and RecordScan casts it to Progress. pub must
// therefore stay the first member.
struct TJpegCoefficients::Progress {
    jpeg_progress_mgr pub{};
    std::array<jpeg_scan_info, kMaxJpegScans> scans{};
    int count = 0;
};

namespace {
// Called by libjpeg while it reads the file, with the parameters of the scan
// it reads at hand: each scan is recorded once, so that the copy can have
// the same. A file with more scans than the reader takes is stopped.
void RecordScan(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* progress = reinterpret_cast<TJpegCoefficients::Progress*>(cinfo->progress);
    const int scan = cinfo->input_scan_number;
    // A scan number past the cap raises a libjpeg error. This also keeps the index into scans
    // within its kMaxJpegScans entries.
    if (scan > kMaxJpegScans)
        ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, scan);
    // The monitor is called many times within one scan. Only the first call that sees a new scan
    // number records it, and calls before the first scan (number 0) are skipped.
    if (scan <= progress->count || scan < 1)
        return;
    jpeg_scan_info& info = progress->scans[static_cast<std::size_t>(scan - 1)];
    info.comps_in_scan = cinfo->comps_in_scan;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        info.component_index[i] = cinfo->cur_comp_info[i]->component_index;
    info.Ss = cinfo->Ss;
    info.Se = cinfo->Se;
    info.Ah = cinfo->Ah;
    info.Al = cinfo->Al;
    // count becomes the number of the last scan recorded. Written passes it as the scan count.
    progress->count = scan;
}

bool ReadAll(jpeg_decompress_struct& cinfo, TJpegErrors& errors, jvirt_barray_ptr*& arrays)
{
    if (setjmp(errors.jump))
        return false;
    arrays = jpeg_read_coefficients(&cinfo);
    return arrays != nullptr;
}

// Two missing tables count as equal. Otherwise the tables are compared on bits (symbol counts per
// code length) and then on as many huffval entries as those counts add up to, at most 256. For
// example, counts summing to 12 compare 12 symbols.
[[nodiscard]] bool SameTable(const JHUFF_TBL* a, const JHUFF_TBL* b)
{
    if (!a || !b)
        return a == b;
    int symbols = 0;
    for (int i = 1; i <= 16; ++i)
        symbols += a->bits[i];
    return std::memcmp(a->bits, b->bits, sizeof a->bits) == 0 &&
           std::memcmp(a->huffval, b->huffval, static_cast<std::size_t>(std::min(symbols, 256))) == 0;
}

// Builds a compressor with libjpeg's default settings only to obtain its standard Huffman tables.
// same becomes false if any table the file defines differs from the standard one in the same slot.
bool StandardTables(TJpegWriting& standard, const jpeg_decompress_struct& source, bool& same)
{
    if (setjmp(standard.errors.jump))
        return false;
    jpeg_create_compress(&standard.cinfo);
    standard.created = true;
    standard.cinfo.in_color_space = JCS_RGB;
    standard.cinfo.input_components = 3;
    jpeg_set_defaults(&standard.cinfo);
    same = true;
    for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
        if (source.dc_huff_tbl_ptrs[i] && !SameTable(source.dc_huff_tbl_ptrs[i], standard.cinfo.dc_huff_tbl_ptrs[i]))
            same = false;
        if (source.ac_huff_tbl_ptrs[i] && !SameTable(source.ac_huff_tbl_ptrs[i], standard.cinfo.ac_huff_tbl_ptrs[i]))
            same = false;
    }
    return true;
}

// Whether the file's Huffman tables were made for its picture: the copy's
// are then made for it too.
[[nodiscard]] bool OptimisedTables(const jpeg_decompress_struct& source)
{
    TJpegWriting standard;
    bool same = true;
    // If the standard tables cannot even be built, the file's tables are treated as optimised, so
    // the copy gets tables made for its picture.
    return !StandardTables(standard, source, same) || !same;
}

// Copies the region's blocks out of the arrays, or into them when the
// region is const (and only read).
template <typename Region>
bool AccessRows(jpeg_decompress_struct& cinfo, TJpegErrors& errors, jvirt_barray_ptr* arrays, Region& region)
{
    // A const region comes from Put, so the blocks are written into the arrays. A mutable one
    // comes from Get and is filled from them.
    constexpr bool kWrite = std::is_const_v<Region>;
    if (setjmp(errors.jump))
        return false;
    const auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        auto& blocks = region.components[static_cast<std::size_t>(ci)];
        const std::size_t rowBytes = sizeof(JBLOCK) * static_cast<std::size_t>(blocks.width);
        for (int y = 0; y < blocks.height; ++y) {
            // Rows are fetched one at a time, with the writable flag set only when writing. Region
            // blocks are stored row by row, width blocks to a row, starting at column left of the
            // array row.
            JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(
                common, arrays[ci], static_cast<JDIMENSION>(blocks.top + y), 1, kWrite ? TRUE : FALSE);
            auto* inRegion = &blocks.blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(blocks.width)];
            if constexpr (kWrite)
                std::memcpy(row[0] + blocks.left, inRegion, rowBytes);
            else
                std::memcpy(inRegion, row[0] + blocks.left, rowBytes);
        }
    }
    return true;
}

struct WriteSettings {
    const jpeg_scan_info* scans = nullptr;
    int scanCount = 0;
    bool optimise = false;
};

bool WriteAll(jpeg_decompress_struct& source, jvirt_barray_ptr* arrays, TJpegWriting& writing,
              const WriteSettings& settings, const std::vector<JpegMarker>& markers, QByteArray& out)
{
    if (setjmp(writing.errors.jump))
        return false;
    jpeg_compress_struct& cinfo = writing.cinfo;
    jpeg_create_compress(&cinfo);
    writing.created = true;
    writing.WriteInto(out);
    // Copies the file's quantisation tables, sampling and colour space first, so the settings
    // after it override only coding and scans.
    jpeg_copy_critical_parameters(&source, &cinfo);
    cinfo.arith_code = source.arith_code;
    cinfo.optimize_coding = settings.optimise ? TRUE : FALSE;
    cinfo.restart_interval = source.restart_interval;
    // One scan of every component is what libjpeg writes by itself; any
    // other sequence is the file's own, progressive or not.
    if (source.progressive_mode || settings.scanCount > 1) {
        cinfo.scan_info = settings.scans;
        cinfo.num_scans = settings.scanCount;
    }
    // jpeg_write_coefficients writes the file's opening headers. The extra markers must follow it
    // and come before jpeg_finish_compress.
    jpeg_write_coefficients(&cinfo, arrays);
    WriteJpegMarkers(cinfo, markers);
    jpeg_finish_compress(&cinfo);
    return true;
}
} // namespace

TJpegCoefficients::TJpegCoefficients() : progress_(std::make_unique<Progress>()) {}

TJpegCoefficients::~TJpegCoefficients() = default;

std::unique_ptr<TJpegCoefficients> TJpegCoefficients::Read(const QByteArray& file, long memoryLimit)
{
    std::unique_ptr<TJpegCoefficients> read(new TJpegCoefficients());
    // The bytes are kept in a member because libjpeg's memory source reads straight from them for
    // as long as the handle lives.
    read->file_ = file;
    if (!StartJpegReading(read->reading_, read->file_, memoryLimit) ||
        !DeclaresNoMoreThanItHolds(read->reading_.cinfo, static_cast<std::size_t>(file.size())))
        return nullptr;
    // The hook is installed after the header is read, so it sees the scans that
    // jpeg_read_coefficients reads.
    read->progress_->pub.progress_monitor = &RecordScan;
    read->reading_.cinfo.progress = &read->progress_->pub;
    // A warning that marked the data as damaged also refuses the file, even though libjpeg
    // returned arrays.
    if (!ReadAll(read->reading_.cinfo, read->reading_.errors, read->arrays_) || read->reading_.errors.damagedData)
        return nullptr;
    read->grid_ = GridOf(read->reading_.cinfo);
    return read;
}

bool TJpegCoefficients::Get(TBlockRegion& region) { return AccessRows(reading_.cinfo, reading_.errors, arrays_, region); }

bool TJpegCoefficients::Put(const TBlockRegion& region)
{
    return AccessRows(reading_.cinfo, reading_.errors, arrays_, region);
}

std::optional<QByteArray> TJpegCoefficients::Written(const std::vector<JpegMarker>& markers)
{
    // The copy repeats the recorded scans and makes its own Huffman tables only when the file's
    // tables were not the standard ones.
    const WriteSettings settings{progress_->scans.data(), progress_->count, OptimisedTables(reading_.cinfo)};
    QByteArray out;
    TJpegWriting writing;
    if (!WriteAll(reading_.cinfo, arrays_, writing, settings, markers, out))
        return std::nullopt;
    return out;
}
