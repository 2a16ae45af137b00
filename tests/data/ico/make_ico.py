#!/usr/bin/env python3
"""Writes the hand-made icon fixtures of this folder: one file for each
bitmap depth with its AND mask (1, 4, 8 and 24 bits), a 32-bit entry whose
alpha is zero everywhere (so its mask decides), and a file of several sizes
and kinds (bitmap entries and a PNG entry)."""
import struct
import zlib


def colour(x, y):
    return ((x * 40) & 255, (y * 30) & 255, ((x + y) * 20) & 255)


def masked(x, y):
    """The AND mask: a transparent diagonal band and corner."""
    return (x + y) % 7 == 0 or (x < 3 and y < 3)


def palette(bits):
    n = 1 << bits
    if bits == 1:
        return [(0, 0, 0), (255, 255, 255)]
    return [((i * 53) & 255, (i * 97) & 255, (i * 151) & 255) for i in range(n)]


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def dib(width, height, bits, alpha_zero=False):
    """A packed icon DIB: header, colour table, colour rows and mask rows, bottom up."""
    pal = palette(bits) if bits <= 8 else []
    head = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, bits, 0, 0, 0, 0, len(pal), 0)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride(width, bits))
        for x in range(width):
            if bits <= 8:
                index = (x + 3 * y) % len(pal)
                per = 8 // bits
                row[x // per] |= index << (8 - bits * (x % per + 1))
            else:
                r, g, b = colour(x, y)
                px = bytes((b, g, r)) + (b'' if bits == 24 else bytes((0 if alpha_zero else 255,)))
                row[x * len(px):(x + 1) * len(px)] = px
        rows += row
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray(stride(width, 1))
        for x in range(width):
            if masked(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return head + table + bytes(rows) + bytes(mask)


def png(width, height):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + b''.join(bytes((x * 2 & 255, y * 2 & 255, 128, (x * 255) // width)) for x in range(width))
                   for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def icon(name, entries):
    """entries: (width, height, bits, data)"""
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    body = b''
    for w, h, bits, data in entries:
        out += struct.pack('<BBBBHHII', w & 255, h & 255, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    with open(name, 'wb') as f:
        f.write(out + body)


for bits in (1, 4, 8, 24):
    icon('mask%d.ico' % bits, [(21, 19, bits, dib(21, 19, bits))])
icon('alpha-zero32.ico', [(17, 17, 32, dib(17, 17, 32, alpha_zero=True))])
icon('mixed.ico', [(16, 16, 4, dib(16, 16, 4)), (96, 96, 32, png(96, 96)), (32, 32, 8, dib(32, 32, 8)),
                   (48, 48, 24, dib(48, 48, 24))])
icon('png-small.ico', [(24, 24, 32, png(24, 24))])
