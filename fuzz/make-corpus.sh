#!/bin/sh
# Fills fuzz/corpus/<target>/ with small seed files (run from the top folder):
# the reader fixtures of tests/data (photos with metadata among them), a few
# BMP Suite files, and small BMPs of every depth made with ImageMagick. Long
# fuzzing runs add their finds with scripts/fuzz.sh --merge.
set -e
seed() { # target files...
  target=$1; shift
  mkdir -p "fuzz/corpus/$target"
  cp "$@" "fuzz/corpus/$target/"
}
d=tests/data
seed fuzz_jpeg $d/jpeg/*.jpg
seed fuzz_gif $d/gif/*.gif
seed fuzz_tiff $d/tiff/*.tif
seed fuzz_jpeg2000 $d/jpeg2000/*.jp2 $d/jpeg2000/*.j2k $d/jpeg2000/*.jpc
seed fuzz_targa $d/targa/*.tga
seed fuzz_pcx $d/pcx/*.pcx
seed fuzz_icon $d/ico/mask*.ico $d/ico/alpha-zero32.ico $d/ico/png-small.ico
seed fuzz_netpbm $d/netpbm/*.p?m
seed fuzz_sgi $d/sgi/*.sgi $d/sgi/*.rgb $d/sgi/*.rgba $d/sgi/*.bw
seed fuzz_psd $d/psd/*.psd $d/psd/*.pdd
seed fuzz_png $d/pngsuite/basn0g01.png $d/pngsuite/basn0g16.png $d/pngsuite/basn2c16.png \
  $d/pngsuite/basn3p04.png $d/pngsuite/basi3p08.png $d/pngsuite/basn4a08.png $d/pngsuite/basi6a16.png \
  $d/pngsuite/tbbn3p08.png $d/pngsuite/tbrn2c08.png $d/pngsuite/s01n3p01.png $d/png/black_transparent.png
seed fuzz_photo_metadata $d/photo/photo.jpg $d/photo/photo.tif $d/photo/exif-bad-count.jpg \
  $d/photo/orientation/png-6.png $d/photo/orientation/tiff-8.tif $d/photo/orientation/jpeg-5.jpg \
  $d/photo/exif-bad-offset.png $d/photo/icc-bad-size.jpg $d/photo/makernote-olympus-thumbnail.jpg
seed fuzz_bmp $d/bmpsuite/g/pal4rle.bmp $d/bmpsuite/g/pal8os2.bmp \
  $d/bmpsuite/g/pal8v5.bmp
src=$d/targa/source.png
out=fuzz/corpus/fuzz_bmp
convert $src -type palette -compress RLE bmp3:$out/small-rle8.bmp
convert $src -colors 16 -type palette -compress RLE bmp3:$out/small-rle4.bmp
convert $src -monochrome bmp3:$out/small-mono.bmp
convert $src -type truecolor bmp3:$out/small-24.bmp
convert $src -alpha set -channel A -fx 'i/w' bmp:$out/small-32alpha.bmp
convert $src -define bmp:subtype=RGB565 bmp:$out/small-565.bmp
# JPEGs for the copy in their own blocks: every sampling, restart intervals,
# optimised tables, progressive, and a size that is no multiple of the MCU.
jb=fuzz/corpus/fuzz_jpeg_blocks
mkdir -p $jb
convert $src -resize '64x48!' ppm:/tmp/fuzz-seed.ppm
cjpeg -quality 90 -sample 2x2 -restart 2B /tmp/fuzz-seed.ppm >$jb/s420-restart.jpg
cjpeg -quality 95 -sample 1x1 /tmp/fuzz-seed.ppm >$jb/s444.jpg
cjpeg -grayscale -restart 1 /tmp/fuzz-seed.ppm >$jb/grey-restart.jpg
cjpeg -sample 2x1 -optimize /tmp/fuzz-seed.ppm >$jb/s422-optimised.jpg
cjpeg -progressive /tmp/fuzz-seed.ppm >$jb/progressive.jpg
convert $src -resize '37x21!' ppm:- | cjpeg -sample 2x2 -restart 1 >$jb/odd-size-restart.jpg
rm -f /tmp/fuzz-seed.ppm
# Files that declare far more than they hold, refused by the readers' limits.
seed fuzz_jpeg_blocks $d/hostile/*.jpg
seed fuzz_jpeg $d/hostile/*.jpg
seed fuzz_gif $d/hostile/*.gif
seed fuzz_tiff $d/hostile/*.tif
seed fuzz_png $d/hostile/*.png
seed fuzz_metafile $d/emf/*.emf
seed fuzz_bmp $d/bmp/imagemagick-rle8-7x5.bmp
# The metafile seed is an enhanced metafile written by the program itself.
picconv=${PICCONV:-build/test/tools/picconv/picconv}
if [ -x "$picconv" ]; then
  mkdir -p fuzz/corpus/fuzz_metafile
  QT_QPA_PLATFORM=offscreen "$picconv" $src fuzz/corpus/fuzz_metafile/source.emf
fi
