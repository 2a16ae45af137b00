#!/usr/bin/env python3
# Makes the hostile fixtures of this folder (run here): small files whose
# headers declare far more than their data holds. The JPEG files start from
# pictures made by cjpeg (libjpeg-turbo-progs); the others are written here.
# png-chunk-length-claims-1.9gb.png was found by fuzzing and is kept as found.
import struct, subprocess, zlib

def cjpeg(args, pgm):
    return subprocess.run(['cjpeg'] + args, input=pgm, stdout=subprocess.PIPE, check=True).stdout

def segments(b):  # (marker, start, end); a scan's entropy data belongs to its segment
    i, out = 2, []
    while i < len(b):
        m = b[i + 1]
        if m == 0xD9:
            out.append((m, i, i + 2))
            break
        j = i + 2 + struct.unpack('>H', b[i + 2:i + 4])[0]
        if m == 0xDA:
            while not (b[j] == 0xFF and b[j + 1] != 0 and not 0xD0 <= b[j + 1] <= 0xD7):
                j += 1
        out.append((m, i, j))
        i = j
    return out

def with_size(b, w, h):  # the frame header patched to declare w x h
    b = bytearray(b)
    for m, s, _ in segments(b):
        if m in (0xC0, 0xC2):
            b[s + 5:s + 9] = struct.pack('>HH', h, w)
    return bytes(b)

flat8 = b'P5 8 8 255\n' + bytes([128] * 64)
ramp64 = b'P5 64 64 255\n' + bytes((x * 4 + y) % 256 for y in range(64) for x in range(64))
base8 = cjpeg(['-quality', '50', '-grayscale'], flat8)
prog8 = cjpeg(['-quality', '50', '-grayscale', '-progressive'], flat8)
files = {
    'jpeg-baseline-declares-20000x20000.jpg': with_size(base8, 20000, 20000),
    'jpeg-progressive-declares-20000x20000.jpg': with_size(prog8, 20000, 20000),
    'jpeg-baseline-hits-marker-in-data.jpg': with_size(cjpeg(['-quality', '75'], ramp64), 64, 256),
    'jpeg-progressive-hits-marker-in-data.jpg':
        with_size(cjpeg(['-quality', '75', '-grayscale', '-progressive'], ramp64), 64, 256),
}
# 150 scans: the smallest scan of the progressive file repeated before its end.
segs = segments(prog8)
scans = [s for s in segs if s[0] == 0xDA]
_, s, e = min(scans, key=lambda x: x[2] - x[1])
eoi = segs[-1][1]
files['jpeg-progressive-150-scans.jpg'] = prog8[:eoi] + prog8[s:e] * (150 - len(scans)) + prog8[eoi:]

def gif(screen, image):  # a two-colour GIF whose image data holds one pixel
    g = b'GIF89a' + struct.pack('<HHBBB', *screen, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    return g + b',' + struct.pack('<HHHHB', 0, 0, *image, 0) + bytes([2, 2, 0x44, 0x01, 0]) + b';'

files['gif-1x1-image-on-65535x6103-screen.gif'] = gif((65535, 6103), (1, 1))
files['gif-65535x6103-image-data-ends-early.gif'] = gif((65535, 6103), (65535, 6103))

def tiff(w, h, compression, data, count=None):  # 8-bit grey, one strip
    tags = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, compression), (262, 3, 1),
            (273, 4, 8 + 2 + 9 * 12 + 4), (277, 3, 1), (278, 4, h), (279, 4, len(data) if count is None else count)]
    ifd = struct.pack('<H', len(tags)) + b''.join(struct.pack('<HHII', t, k, 1, v) for t, k, v in tags)
    return b'II*\x00' + struct.pack('<I', 8) + ifd + struct.pack('<I', 0) + data

files['tiff-deflate-declares-20000x20000.tif'] = tiff(20000, 20000, 8, zlib.compress(bytes(4096), 9))
files['tiff-strip-past-end-of-file.tif'] = tiff(64, 64, 1, bytes(100), count=4096)
files['tiff-unsupported-compression-declares-20000x20000.tif'] = tiff(20000, 20000, 9, bytes(16))

def png_chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

files['png-declares-20000x20000.png'] = (b'\x89PNG\r\n\x1a\n'
    + png_chunk(b'IHDR', struct.pack('>IIBBBBB', 20000, 20000, 8, 2, 0, 0, 0))
    + png_chunk(b'IDAT', zlib.compress(bytes(60001 * 4), 9)) + png_chunk(b'IEND', b''))

for name, data in files.items():
    open(name, 'wb').write(data)
