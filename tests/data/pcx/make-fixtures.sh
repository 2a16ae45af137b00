#!/bin/sh
# Makes the PCX fixtures (run in this folder): ImageMagick writes the 8-bit
# palette, 24-bit and 32-bit files from source.png; make_pcx.py writes the
# layouts ImageMagick does not, each with a P6 reference picture.
set -e
convert source.png -type truecolor rgb24.pcx
convert source.png -type palette palette8.pcx
convert source.png -alpha set -channel A -fx 'i/w' rgba32.pcx
python3 make_pcx.py
