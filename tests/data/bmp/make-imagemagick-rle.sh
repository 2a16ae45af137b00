#!/bin/sh
# Run-length-encoded 8-bit BMPs as ImageMagick writes them, for widths that
# are not a multiple of 4: ImageMagick pads each row to a multiple of 4
# pixels inside the run-length data. The source pictures are the expected
# pixels. Made with ImageMagick 6.9.11 (Debian 12); run in this folder.
set -e
for size in 7x5 5x3; do
  w=${size%x*}
  h=${size#*x}
  # Six colours in a pattern that differs in every row and column.
  python3 - "$w" "$h" >"imagemagick-rle8-$size.ppm" <<'PY'
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0), (255, 255, 255)]
print('P3\n%d %d\n255' % (w, h))
for y in range(h):
    print(' '.join('%d %d %d' % colours[(x * 2 + y * 3 + x * y) % 6] for x in range(w)))
PY
  convert "imagemagick-rle8-$size.ppm" -type palette -compress RLE "bmp3:imagemagick-rle8-$size.bmp"
done
