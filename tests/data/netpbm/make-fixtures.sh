#!/bin/sh
# Makes the Netpbm fixtures from source.png with ImageMagick (run in this
# folder): every kind in text and binary form, 16-bit samples, and a grey map
# with an odd largest value whose header carries comments.
set -e
convert source.png -monochrome -compress none p1.pbm
convert source.png -type Grayscale -compress none p2.pgm
convert source.png -compress none p3.ppm
convert source.png -monochrome p4.pbm
convert source.png -type Grayscale p5.pgm
convert source.png p6.ppm
convert source.png -type Grayscale -depth 16 p5-16bit.pgm
convert source.png -depth 16 p6-16bit.ppm
# Largest value 1000 in text form, comments between the header fields.
convert source.png -type Grayscale -compress none -depth 16 pgm:- |
  awk 'NR == 1 { print "P2 # grey"; next }
       NR == 2 { print "# a comment line"; print $1 "\n" $2 " #size"; next }
       NR == 3 { print "1000"; next }
       { for (i = 1; i <= NF; ++i) printf "%d ", int($i * 1000 / 65535 + 0.5); print "" }' > p2-maxval1000.pgm
