#!/bin/sh
# Makes the icon fixtures (run in this folder): ImageMagick writes a file of
# four 32-bit sizes with an alpha ramp and a 256-pixel PNG entry from
# source.png; make_ico.py writes the depths with AND masks, a 32-bit entry
# without alpha, and files that mix bitmap and PNG entries.
set -e
convert source.png -alpha set -channel A -fx 'i/w' -define icon:auto-resize=16,32,64,48 sizes.ico
convert source.png -define icon:auto-resize=256 png256.ico
python3 make_ico.py
