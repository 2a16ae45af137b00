#!/usr/bin/env bash
# Draws the default picture IMG_1: a 597x550 two-colour GIF89a, an emblem in
# mid grey (128,128,128) on black, black being the transparent colour.
# Needs ImageMagick. Run from anywhere; writes resources/IMG_1.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/IMG_1"
grey='rgb(128,128,128)'
convert -size 597x550 xc:black +antialias -fill "$grey" -stroke none \
  -draw "circle 298,275 298,35" \
  -fill black -draw "circle 298,275 298,63" \
  -fill "$grey" -draw "circle 298,275 298,83" \
  -fill black -draw "polygon 298,105 430,275 298,445 166,275" \
  -fill "$grey" -draw "polygon 298,150 395,275 298,400 201,275" \
  -fill black -draw "polygon 298,190 360,275 298,360 236,275" \
  -fill "$grey" -draw "polygon 360,140 380,160 250,330 232,346 246,318" \
  -fill black -draw "rectangle 292,20 304,34" -draw "rectangle 292,516 304,530" \
  -colors 2 -type Palette -transparent black "gif:$out"
identify "$out"
