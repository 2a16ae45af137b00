#!/bin/sh
# Makes the Photoshop fixtures from source.png with ImageMagick (run in this
# folder). ImageMagick writes a layer besides the merged picture, so the
# reader must find the merged picture behind the layers.
set -e
convert source.png -type TrueColor -compress RLE rgb-rle.psd
convert source.png -type TrueColor -compress none rgb-raw.psd
convert source.png -type TrueColor -depth 16 -compress RLE rgb16-rle.psd
convert source.png -type TrueColor -depth 16 -compress none rgb16-raw.psd
convert source.png -type Grayscale -compress RLE grey-rle.psd
convert source.png -type Palette -compress none indexed-raw.psd
convert source.png -type Palette -compress RLE indexed-rle.psd
convert source.png -colorspace CMYK -compress RLE cmyk-rle.psd
convert source.png -type TrueColorAlpha -alpha set -channel A -fx 'i/w' -compress RLE psd:rgba-rle.pdd
convert source.png -type Grayscale grey-reference.png
convert 'cmyk-rle.psd[0]' -colorspace sRGB cmyk-reference.png
