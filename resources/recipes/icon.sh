#!/usr/bin/env bash
# Draws the program icon: 256x256 PNG, a grey frame with an orange quill mark.
# Needs ImageMagick. Writes resources/quillopix.png.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/quillopix.png"
convert -size 256x256 xc:none \
  -fill 'rgb(240,240,240)' -stroke 'rgb(90,90,90)' -strokewidth 10 -draw "roundrectangle 18,30 238,226 18,18" \
  -fill 'rgb(120,170,210)' -stroke none -draw "polygon 28,216 100,120 150,180 180,150 228,216" \
  -fill 'rgb(255,128,0)' -stroke 'rgb(150,70,0)' -strokewidth 4 \
  -draw "polygon 224,20 236,32 120,170 96,186 108,158" \
  "png32:$out"
identify "$out"
