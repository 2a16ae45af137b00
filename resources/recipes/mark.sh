#!/usr/bin/env bash
# Draws the built-in mark: a 500x200 RGB PNG on black, in exactly four
# colours: black ground (the colour key, also at pixel 1,1), a grey frame and
# underline, an orange quill and plus sign, white letters "TQ". Drawn without
# antialiasing (+antialias), so no in-between colours arise.
# Needs ImageMagick. Run from anywhere; writes resources/mark.png.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/mark.png"
white='rgb(255,255,255)'
orange='rgb(255,128,0)'
grey='rgb(128,128,128)'
convert -size 500x200 xc:black +antialias \
  -fill none -stroke "$grey" -strokewidth 6 -draw "roundrectangle 10,10 489,189 24,24" \
  -stroke none -fill "$orange" \
  -draw "polygon 40,160 52,148 150,32 170,24 162,46 66,154 54,166" \
  -fill black -draw "polygon 60,150 150,44 156,40 152,48 64,154" \
  -fill "$white" -draw "rectangle 200,45 300,65" -draw "rectangle 240,45 260,155" \
  -fill "$white" -draw "circle 365,100 365,45" \
  -fill black -draw "circle 365,100 365,67" \
  -fill "$white" -draw "polygon 380,120 396,112 430,158 412,166" \
  -fill "$orange" -draw "rectangle 440,88 476,100" -draw "rectangle 452,76 464,112" \
  -fill "$grey" -draw "rectangle 200,170 430,175" \
  -type TrueColor "PNG24:$out"
identify -format '%wx%h %[type] %k colours, pixel(1,1)=%[pixel:p{1,1}]\n' "$out"
