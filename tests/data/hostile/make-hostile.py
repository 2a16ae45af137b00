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
    # Between one and two bits a block: within what the code could hold in
    # principle, beyond what real files show.
    'jpeg-baseline-declares-384x384.jpg': with_size(base8, 384, 384),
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

def gif(screen, image, comment=0):  # a two-colour GIF whose image data holds one pixel
    g = b'GIF89a' + struct.pack('<HHBBB', *screen, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    # A comment of so many bytes before the image, in sub-blocks of 250.
    blocks = b''.join(bytes([len(part)]) + part for part in
                      (b'x' * min(250, comment - i) for i in range(0, comment, 250)))
    g += (b'\x21\xfe' + blocks + b'\x00') if comment else b''
    return g + b',' + struct.pack('<HHHHB', 0, 0, *image, 0) + bytes([2, 2, 0x44, 0x01, 0]) + b';'

files['gif-1x1-image-on-65535x6103-screen.gif'] = gif((65535, 6103), (1, 1))
# Files long enough for their screens, with an image far larger than the
# rest of the file can hold, or far smaller than the screen.
files['gif-1x1-image-on-4500x4000-screen.gif'] = gif((4500, 4000), (1, 1), comment=7000)
files['gif-4000x4000-image-data-ends-early.gif'] = gif((4000, 4000), (4000, 4000), comment=6000)

def tiff(w, h, compression, data, count=None, bits=8):  # grey (1-bit: white is zero), one strip
    tags = [(256, 4, w), (257, 4, h), (258, 3, bits), (259, 3, compression), (262, 3, 0 if bits == 1 else 1),
            (273, 4, 8 + 2 + 9 * 12 + 4), (277, 3, 1), (278, 4, h), (279, 4, len(data) if count is None else count)]
    ifd = struct.pack('<H', len(tags)) + b''.join(struct.pack('<HHII', t, k, 1, v) for t, k, v in tags)
    return b'II*\x00' + struct.pack('<I', 8) + ifd + struct.pack('<I', 0) + data

files['tiff-deflate-declares-20000x20000.tif'] = tiff(20000, 20000, 8, zlib.compress(bytes(4096), 9))
files['tiff-strip-past-end-of-file.tif'] = tiff(64, 64, 1, bytes(100), count=4096)
files['tiff-unsupported-compression-declares-20000x20000.tif'] = tiff(20000, 20000, 9, bytes(16))
# One file for each compression the reader accepts, each declaring far more
# than its strip can give at that compression's best.
# A blank G4 page: every row is one "vertical 0" code, one bit (2,500 bytes
# code 20,000 rows); as big as a real blank page of 20,000 rows, but 20,000
# pixels wide, far wider than a real page.
g4 = bytes([0xFF]) * 2500 + bytes([0x00, 0x10, 0x01])
files['tiff-g4-declares-20000x20000.tif'] = tiff(20000, 20000, 4, g4, bits=1)
files['tiff-g3-declares-20000x20000.tif'] = tiff(20000, 20000, 3, bytes(2600), bits=1)
files['tiff-ccitt-rle-declares-20000x20000.tif'] = tiff(20000, 20000, 2, bytes(2600), bits=1)
files['tiff-lzw-declares-20000x20000.tif'] = tiff(20000, 20000, 5, bytes([0x80]) + bytes(2000))
files['tiff-packbits-declares-20000x20000.tif'] = tiff(20000, 20000, 32773, bytes([0x81, 0]) * 1000)
files['tiff-jpeg-declares-20000x20000.tif'] = tiff(20000, 20000, 7, bytes([0xFF, 0xD8]) + bytes(2000))
files['tiff-lzma-declares-20000x20000.tif'] = tiff(20000, 20000, 34925, bytes(2000))
files['tiff-zstd-declares-20000x20000.tif'] = tiff(20000, 20000, 50000, bytes(2000))
files['tiff-webp-declares-20000x20000.tif'] = tiff(20000, 20000, 50001, bytes(2000))

def png_chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

files['png-declares-20000x20000.png'] = (b'\x89PNG\r\n\x1a\n'
    + png_chunk(b'IHDR', struct.pack('>IIBBBBB', 20000, 20000, 8, 2, 0, 0, 0))
    + png_chunk(b'IDAT', zlib.compress(bytes(60001 * 4), 9)) + png_chunk(b'IEND', b''))

files['png-16-ztxt-chunks-of-8mb.png'] = (b'\x89PNG\r\n\x1a\n'
    + png_chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 0, 0, 0, 0))
    + b''.join(png_chunk(b'zTXt', b'Comment%d\0\0' % i + zlib.compress(bytes((8 << 20) - (64 << 10)), 9)) for i in range(16))
    + png_chunk(b'IDAT', zlib.compress(bytes(2), 9)) + png_chunk(b'IEND', b''))

def bmp_rle(bits, compression, w, h, rle):  # bottom-up, one colour
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, compression, len(rle), 2835, 2835, 1, 0)
    body = info + bytes(4) + rle
    return b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 14 + 40 + 4) + body

# Two bytes: "end of bitmap", leaving all 400 megapixels blank.
files['bmp-rle8-declares-20000x20000.bmp'] = bmp_rle(8, 1, 20000, 20000, b'\x00\x01')
files['bmp-rle4-declares-20000x20000.bmp'] = bmp_rle(4, 2, 20000, 20000, b'\x00\x01')

def marker(code, body):
    return struct.pack('>HH', code, len(body) + 2) + body

def j2k(w, h, tile_w, tile_h, layers=1, packets=1, pad=0):  # 8-bit grey, no wavelet levels
    siz = struct.pack('>HIIIIIIIIH', 0, w, h, 0, 0, tile_w, tile_h, 0, 0, 1) + bytes([7, 1, 1])
    cod = bytes([0, 0]) + struct.pack('>H', layers) + bytes([0, 0, 4, 4, 0, 1])
    qcd = bytes([0x40, 0x40])
    com = marker(0xFF64, b'\x00\x01' + b'x' * pad) if pad else b''
    tile = bytes(packets)  # empty packets
    sot = struct.pack('>HHHIBB', 0xFF90, 10, 0, 12 + 2 + len(tile), 0, 1)
    return (b'\xff\x4f' + marker(0xFF51, siz) + marker(0xFF52, cod) + marker(0xFF5C, qcd) + com
            + sot + b'\xff\x93' + tile + b'\xff\xd9')

# A code stream of one empty packet, named as a JP2 file.
files['jpeg2000-codestream-declares-20000x20000.jp2'] = j2k(20000, 20000, 20000, 20000)
# Small pictures that the stream's bytes could give, laid out in more tiles
# or packets than the stream can hold, each of which OpenJPEG would set up.
files['jpeg2000-240x240-in-tiles-of-1x1.j2k'] = j2k(240, 240, 1, 1, pad=180)
files['jpeg2000-240x240-in-65535-layers.j2k'] = j2k(240, 240, 240, 240, layers=65535, pad=180)

def emf(frame_w, frame_h, records=b''):  # frame in hundredths of a millimetre, on a 96 dpi device
    header = struct.pack('<II4i4iIIIIHHIIIii', 1, 88, 0, 0, frame_w - 1, frame_h - 1,
                         0, 0, frame_w * 2540 // 96, frame_h * 2540 // 96, 0x464D4520, 0x10000,
                         0, 0, 0, 0, 0, 0, 0, 960, 960) + struct.pack('<ii', 254, 254)
    header = header[:88]
    body = header + records + struct.pack('<IIIII', 14, 20, 0, 0, 20)
    return body[:48] + struct.pack('<I', len(body)) + body[52:]

files['emf-declares-20000x20000.emf'] = emf(20000, 20000)
# A real size for its records, each of which fills the whole frame: 4,000
# fills of 2 megapixels.
fill = struct.pack('<II4i', 43, 24, 0, 0, 1999, 999)
files['emf-4000-fills-of-the-frame.emf'] = emf(2000, 1000, fill * 4000)

def placeable_wmf(w, h, records=b''):  # 96 units an inch
    head = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, w, h, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack('<H', head[:20]):
        checksum ^= word
    body = records + struct.pack('<IH', 3, 0)
    return head + struct.pack('<H', checksum) + struct.pack('<HHHIHIH', 1, 9, 0x300, 9 + len(body) // 2, 0, 3, 0) + body

files['wmf-declares-20000x20000.wmf'] = placeable_wmf(20000, 20000)

# Run-length pictures of the other readers, each declaring 20000x20000
# with a few bytes of runs.
files['pcx-declares-20000x20000.pcx'] = (bytes([10, 5, 1, 8]) + struct.pack('<4H', 0, 0, 19999, 19999)
    + struct.pack('<HH', 72, 72) + bytes(48) + bytes([0, 1]) + struct.pack('<HH', 20000, 1) + bytes(58)
    + bytes([0xFF, 0]) * 16)
files['tga-rle-declares-20000x20000.tga'] = (bytes([0, 0, 10]) + bytes(5) + struct.pack('<4H', 0, 0, 20000, 20000)
    + bytes([24, 0]) + bytes([0xFF, 0, 0, 0]) * 16)
files['sgi-rle-declares-20000x20000.sgi'] = (struct.pack('>hBBHHHHii', 474, 1, 1, 2, 20000, 20000, 1, 0, 255)
    + bytes(500) + bytes(16))
files['psd-packbits-declares-20000x20000.psd'] = (b'8BPS' + struct.pack('>H', 1) + bytes(6)
    + struct.pack('>HIIHH', 1, 20000, 20000, 8, 1) + struct.pack('>III', 0, 0, 0) + struct.pack('>H', 1) + bytes(64))
files['pgm-declares-20000x20000.pgm'] = b'P5 20000 20000 255\n' + bytes(16)
files['ico-png-declares-20000x20000.ico'] = (struct.pack('<HHH', 0, 1, 1)
    + struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(files['png-declares-20000x20000.png']), 22)
    + files['png-declares-20000x20000.png'])

for name, data in files.items():
    open(name, 'wb').write(data)
