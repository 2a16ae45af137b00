#!/usr/bin/env python3
"""Writes the hand-made PCX fixtures of this folder and a P6 reference picture
of each: layouts that ImageMagick does not write (1, 2 and 4 bits in one
plane, 1-bit EGA planes), a plain (unencoded) file, and a file whose runs
continue from one line into the next."""
import struct


def palette16():
    return [((i * 16) & 255, (255 - i * 16) & 255, (i * 37) & 255) for i in range(16)]


def header(width, height, bits, planes, bpl, encoding, pal):
    h = struct.pack('<BBBBHHHHHH', 10, 5, encoding, bits, 0, 0, width - 1, height - 1, 72, 72)
    h += bytes(c for rgb in pal for c in rgb).ljust(48, b'\0')
    h += struct.pack('<BBHH', 0, planes, bpl, 1)
    return h.ljust(128, b'\0')


def rle(data):
    out = bytearray()
    i = 0
    while i < len(data):
        n = 1
        while i + n < len(data) and n < 63 and data[i + n] == data[i]:
            n += 1
        if n > 1 or data[i] >= 0xC0:
            out += bytes([0xC0 | n, data[i]])
        else:
            out.append(data[i])
        i += n
    return bytes(out)


def pack_line(indices, bits, planes, bpl):
    """The planes of one scan line: plane p holds bits p*bits.. of each index."""
    line = bytearray()
    per_byte = 8 // bits
    for p in range(planes):
        plane = bytearray(bpl)
        for x, v in enumerate(indices):
            value = (v >> (p * bits)) & ((1 << bits) - 1)
            plane[x // per_byte] |= value << (8 - bits * (x % per_byte + 1))
        line += plane
    return bytes(line)


def write_ppm(name, width, height, pixel):
    with open(name, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (width, height))
        for y in range(height):
            for x in range(width):
                f.write(bytes(pixel(x, y)))


def indexed(name, width, height, bits, planes, pal, colours, encoding=1, whole=False):
    bpl = (width * bits + 15) // 16 * 2
    # Whole-picture runs need lines alike: bands three lines high then.
    index = (lambda x, y: (y // 3) % colours) if whole else (lambda x, y: (x + 2 * y) % colours)
    lines = [pack_line([index(x, y) for x in range(width)], bits, planes, bpl) for y in range(height)]
    body = rle(b''.join(lines)) if whole else b''.join(rle(l) if encoding else l for l in lines)
    with open(name + '.pcx', 'wb') as f:
        f.write(header(width, height, bits, planes, bpl, encoding, pal) + body)
    shown = pal if any(any(c) for c in pal) else [(0, 0, 0), (255, 255, 255)]
    write_ppm(name + '-reference.ppm', width, height, lambda x, y: shown[index(x, y)])


indexed('mono1', 19, 7, 1, 1, [], 2)
indexed('cga2', 13, 5, 2, 1, palette16()[:4], 4)
indexed('nibble4', 11, 6, 4, 1, palette16(), 16)
indexed('ega4', 21, 9, 1, 4, palette16(), 16)
indexed('ega4-plain', 21, 9, 1, 4, palette16(), 16, encoding=0)
indexed('ega3-runs-across-lines', 30, 8, 1, 3, palette16()[:8], 8, whole=True)
