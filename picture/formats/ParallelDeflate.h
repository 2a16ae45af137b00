#pragma once
// One zlib stream compressed in bands on several threads. Each band is a raw
// deflate stream primed with the 32 KiB of data before it and ended with a
// sync flush, so the bands join into one valid stream whose decoder sees
// every back reference within its window; the last band ends the stream.
// The zlib header and the Adler-32 of the whole data frame it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

struct DeflateSettings {
    int level = 6;    // zlib level, 0 to 9
    int strategy = 0; // Z_DEFAULT_STRATEGY, Z_FILTERED, ...
};

// Writes the bytes of rows [begin, end), each rowBytes long, into out. It is
// called on several threads at once for different rows and must be safe so.
using DeflateRowSource = std::function<void(int begin, int end, std::uint8_t* out)>;
// Takes the next piece of the stream, in order, on the calling thread.
using DeflateSink = std::function<void(std::span<const std::uint8_t> piece)>;

// Compresses rowCount rows of rowBytes bytes into one zlib stream given to
// sink piece by piece. Throws EPictureError when zlib fails; an exception
// from source or sink passes on unchanged.
void DeflateRowsInBands(int rowCount, std::size_t rowBytes, const DeflateRowSource& source,
                        const DeflateSettings& settings, const DeflateSink& sink);
