#pragma once
// The pixels of a box of a JPEG picture's MCUs from their blocks, and blocks
// from pixels, through libjpeg itself: the blocks go into a JPEG of the box
// alone, made with the file's own quantisation tables, sampling and colour
// space, which is then decoded, and pixels are encoded into one such JPEG,
// whose blocks are then read. So the decoder's and the encoder's own
// transforms, upsampling, colour conversion and quantisation do the work, as
// for the whole picture.

#include "JpegBlockGrid.h"

#include <QImage>

#include <optional>

struct jpeg_decompress_struct;

// The pixels of the region's box (Format_RGB32, the part of the box on the
// picture), as decoding the whole picture gives them except within one MCU
// of the box's edges inside the picture, where the upsampling of the
// colours lacks its neighbours. source is the file's decompressor, its
// header read; nothing when libjpeg fails.
[[nodiscard]] std::optional<QImage> DecodedRegion(jpeg_decompress_struct& source, const TJpegGrid& grid,
                                                  const TBlockRegion& region);

// The blocks of a box of MCUs encoded from its pixels (Format_RGB32, the
// part of the box on the picture), with the quantisation, sampling and
// colour space of the source's file; nothing when libjpeg fails.
[[nodiscard]] std::optional<TBlockRegion> EncodedRegion(jpeg_decompress_struct& source, const TJpegGrid& grid,
                                                        const QImage& pixels, const TMcuBox& box);
