#!/bin/sh
# Makes the photo fixtures of this folder (run it here). Needs ImageMagick,
# exiftool, exiv2 and python3. Every file is made from the pictures drawn below.
set -e
cd "$(dirname "$0")"
png() { # output, then convert's input and operations
  out=$1; shift
  convert "$@" -depth 8 -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD "PNG24:$out"
}

# The upright pictures, 24 x 16: every pixel of a different colour (for the
# lossless containers), and six flat 8 x 8 blocks of six colours (for JPEG,
# whose blocks then survive compression almost unchanged).
png upright.png -size 24x16 xc: -channel R -fx 'i/23' -channel G -fx 'j/15' -channel B -fx '(i+j)%4/3' +channel
png upright-blocks.png -size 1x1 \( xc:red xc:lime xc:blue +append \) \( xc:yellow xc:magenta xc:cyan +append \) \
  -append -scale 800% +repage

# The same pictures stored as orientation N says, with the tag set to N: the
# stored rows are the upright picture turned back by the tag's own turn.
mkdir -p orientation
stored() { # orientation: the ImageMagick operation that stores the upright picture
  case $1 in
    1) echo "" ;; 2) echo "-flop" ;; 3) echo "-rotate 180" ;; 4) echo "-flip" ;;
    5) echo "-transpose" ;; 6) echo "-rotate 270" ;; 7) echo "-transverse" ;; 8) echo "-rotate 90" ;;
  esac
}
for n in 1 2 3 4 5 6 7 8; do
  op=$(stored $n)
  png orientation/png-$n.png upright.png $op
  convert upright.png $op -depth 8 -type TrueColor -compress none orientation/tiff-$n.tif
  convert upright-blocks.png $op -quality 95 -sampling-factor 1x1 -strip orientation/jpeg-$n.jpg
  exiftool -q -overwrite_original -Orientation#=$n orientation/png-$n.png orientation/tiff-$n.tif \
    orientation/jpeg-$n.jpg
done

# A picture with transparent parts, upright and lying on its side.
convert upright.png -alpha set -channel A -fx 'i<12?1:0' +channel -depth 8 \
  -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD PNG32:upright-alpha.png
convert upright-alpha.png -rotate 270 -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD \
  PNG32:orientation/png-6-alpha.png
exiftool -q -overwrite_original -Orientation#=6 orientation/png-6-alpha.png

# A camera photo lying on its side (orientation 6), with everything a camera
# and a photo manager put in: EXIF with a thumbnail and a GPS position, IPTC,
# XMP with a thumbnail of its own, and a colour profile.
python3 make_profile.py profile.icc
convert -size 16x12 xc:red -quality 90 -strip thumbnail.jpg
convert -size 64x96 gradient:orange-navy -rotate 270 -quality 92 -sampling-factor 1x1 -strip photo.jpg
exiftool -q -overwrite_original \
  -Make=Quillo -Model='Testcam 9' -DateTimeOriginal='2021:06:15 10:30:00' -ExposureTime=1/250 \
  -Copyright='(c) Jane Roe' -Artist='Jane Roe' -Orientation#=6 \
  -GPSLatitude=59.437 -GPSLatitudeRef=N -GPSLongitude=24.745 -GPSLongitudeRef=E \
  '-ThumbnailImage<=thumbnail.jpg' \
  -IPTC:By-line='Jane Roe' -IPTC:CopyrightNotice='(c) Jane Roe' -IPTC:Keywords=dune \
  -XMP-dc:Rights='(c) Jane Roe' -XMP-dc:Creator='Jane Roe' -XMP-tiff:Orientation#=6 \
  '-XMP-xmp:ThumbnailImage<=thumbnail.jpg' \
  '-ICC_Profile<=profile.icc' photo.jpg

# The same photo standing upright, for the benchmark that lends its metadata
# to a large picture; and with a grey profile, which no RGB PNG can carry.
cp photo.jpg photo-upright.jpg
exiftool -q -overwrite_original -Orientation#=1 -XMP-tiff:Orientation#=1 photo-upright.jpg
python3 make_profile.py --grey grey-profile.icc
cp photo.jpg photo-grey-profile.jpg
exiftool -q -overwrite_original '-ICC_Profile<=grey-profile.icc' photo-grey-profile.jpg
rm grey-profile.icc

# The same photo with what gives its maker and place away, beside the
# credits: serial numbers of camera, body and lens and the owner's name in
# EXIF and XMP, place names in IPTC and XMP, the position in XMP too.
cp photo.jpg photo-private.jpg
exiftool -q -overwrite_original \
  -IFD0:CameraSerialNumber=CAM9999 -ExifIFD:SerialNumber=BODY1234 -ExifIFD:LensSerialNumber=LENS5678 \
  -ExifIFD:OwnerName='Jane Roe' \
  -IPTC:City=Tallinn -IPTC:Sub-location='Old Town' -IPTC:Province-State=Harju \
  -IPTC:Country-PrimaryLocationName=Estonia -IPTC:Credit='Roe Photo' -IPTC:Source='Roe Archive' \
  -XMP-photoshop:City=Tallinn -XMP-photoshop:Country=Estonia -XMP-photoshop:Credit='Roe Photo' \
  -XMP-iptcCore:Location='Old Town' -XMP-iptcExt:LocationCreatedCity=Tallinn \
  -XMP-exif:GPSLatitude=59.437 -XMP-exif:GPSLongitude=24.745 \
  -XMP-aux:SerialNumber=BODY1234 -XMP-aux:LensSerialNumber=LENS5678 -XMP-aux:OwnerName='Jane Roe' \
  -XMP-exifEX:SerialNumber=BODY1234 \
  -XMP-xmpRights:Marked=True -XMP-xmpRights:WebStatement='https://roe.example/licence' photo-private.jpg

# The same photo as a TIFF, whose EXIF also holds the TIFF's own storage tags.
convert photo.jpg -strip -depth 8 -type TrueColor -compress none photo.tif
exiftool -q -overwrite_original -tagsFromFile photo.jpg -all:all '-ICC_Profile<=profile.icc' photo.tif

# Damaged EXIF in a sound JPEG: the first directory placed beyond the end of
# the segment, and a first directory that claims 65535 entries.
exif_at() { grep -obUaP 'Exif\x00\x00' "$1" | head -1 | cut -d: -f1; }
cp photo.jpg exif-bad-offset.jpg
at=$(exif_at exif-bad-offset.jpg)
printf '\377\377\377\000' | dd of=exif-bad-offset.jpg bs=1 seek=$((at + 10)) conv=notrunc status=none
cp photo.jpg exif-bad-count.jpg
at=$(exif_at exif-bad-count.jpg)
printf '\377\377' | dd of=exif-bad-count.jpg bs=1 seek=$((at + 14)) conv=notrunc status=none

# The same damage to a PNG's eXIf chunk (its CRC made right again, so that
# only the EXIF is damaged); the PNG keeps IPTC, XMP and the profile in
# chunks of their own.
convert photo.jpg -strip -depth 8 -type TrueColor -define png:exclude-chunk=date,time,gAMA,cHRM,bKGD \
  PNG24:exif-bad-offset.png
exiftool -q -q -overwrite_original -tagsFromFile photo.jpg -all:all '-ICC_Profile<=profile.icc' exif-bad-offset.png
python3 - exif-bad-offset.png <<'PYTHON'
import struct, sys, zlib
name = sys.argv[1]
data = bytearray(open(name, "rb").read())
at = data.find(b"eXIf") - 4
length = struct.unpack(">I", data[at:at + 4])[0]
data[at + 12:at + 16] = b"\xff\xff\xff\x00"
data[at + 8 + length:at + 12 + length] = struct.pack(">I", zlib.crc32(data[at + 4:at + 8 + length]))
open(name, "wb").write(data)
PYTHON

# A bad offset one directory down: the GPS directory placed beyond the end
# of the segment, while the first directory and the Exif directory are sound.
cp photo.jpg exif-bad-gps-offset.jpg
python3 - exif-bad-gps-offset.jpg <<'PYTHON'
import struct, sys
name = sys.argv[1]
data = bytearray(open(name, "rb").read())
tiff = data.find(b"Exif\0\0") + 6
order = ">" if data[tiff:tiff + 2] == b"MM" else "<"
first = tiff + struct.unpack(order + "I", data[tiff + 4:tiff + 8])[0]
for entry in range(struct.unpack(order + "H", data[first:first + 2])[0]):
    at = first + 2 + 12 * entry
    if struct.unpack(order + "H", data[at:at + 2])[0] == 0x8825:  # the GPS directory's offset
        data[at + 8:at + 12] = b"\xff\xff\xff\x00"
open(name, "wb").write(data)
PYTHON

# A damaged colour profile: its header declares a size it does not have.
cp photo.jpg icc-bad-size.jpg
at=$(grep -obUaP 'ICC_PROFILE\x00' icc-bad-size.jpg | head -1 | cut -d: -f1)
printf '\000\000\011\231' | dd of=icc-bad-size.jpg bs=1 seek=$((at + 14)) conv=notrunc status=none

# Maker notes with the camera's own preview inside (a picture of its own,
# maker-preview.jpg). exiv2 cannot decode the note of an unknown maker, nor
# a note of a maker it knows that is not in that maker's form; it decodes
# an Olympus note, whose entries include a thumbnail.
convert -size 20x15 xc:lime -quality 90 -strip maker-preview.jpg
{ printf 'QUILLO\0\0'; cat maker-preview.jpg; } >maker-note.bin
cp photo.jpg makernote-unknown-maker.jpg
exiftool -q -overwrite_original '-MakerNotes<=maker-note.bin' makernote-unknown-maker.jpg
cp photo.jpg makernote-unreadable.jpg
exiftool -q -overwrite_original -Make=Canon '-MakerNotes<=maker-note.bin' makernote-unreadable.jpg
rm maker-note.bin
cp photo.jpg makernote-olympus-thumbnail.jpg
exiv2 -M'set Exif.Image.Make OLYMPUS CORPORATION' -M'set Exif.Olympus.Quality Short 2' \
  -M"set Exif.Olympus.ThumbnailImage Undefined $(od -An -tu1 -v maker-preview.jpg | tr -s ' \n' '  ')" \
  makernote-olympus-thumbnail.jpg
