#!/bin/sh
# Makes the Targa fixtures from source.png with ImageMagick (run in this folder).
# ImageMagick stores rows in the order it holds them and only sets the origin
# flag, so the bottom-origin files are made from the flipped source: shown
# the right way up they are the source again (compare with
# `convert FILE -auto-orient`).
set -e
convert source.png -flip -type TrueColor true24-bottom.tga
convert source.png -type TrueColor -compress RLE -orient TopLeft true24-rle-top.tga
convert source.png -flip -alpha set -channel A -fx 'i/w' -compress RLE true32-rle-alpha.tga
convert source.png -flip -type Grayscale grey-bottom.tga
convert source.png -type Grayscale -compress RLE -orient TopLeft grey-rle-top.tga
convert source.png -flip -type Palette mapped-bottom.tga
convert source.png -type Palette -compress RLE -orient TopLeft mapped-rle-top.tga
convert source.png -type Grayscale grey-reference.png
