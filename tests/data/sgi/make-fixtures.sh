#!/bin/sh
# Makes the SGI fixtures from source.png with ImageMagick (run in this
# folder): run-length and verbatim storage, one, three and four channels,
# 8 bits, and 16 bits verbatim (ImageMagick writes no 16-bit runs). The
# grey picture the one-channel files hold is grey-reference.png.
set -e
convert source.png -compress RLE rgb-rle.sgi
convert source.png -compress none sgi:rgb-verbatim.rgb
convert source.png -depth 16 -compress none rgb16-verbatim.sgi
convert source.png -type Grayscale -compress RLE sgi:grey-rle.bw
convert source.png -type Grayscale -compress none sgi:grey-verbatim.bw
convert source.png -alpha set -channel A -fx 'i/w' -compress RLE sgi:rgba-rle.rgba
convert source.png -type Grayscale grey-reference.png
