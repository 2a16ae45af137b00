#!/usr/bin/env python3
"""Writes a small ICC v2 display profile of our own to the file named on the
command line: RGB with sRGB primaries and gamma 2.2, the colour profile that
the photo fixtures carry, or with --grey a grey one (which an RGB picture
cannot use).

    make_profile.py [--grey] FILE"""
import struct
import sys


def s15(value):
    return struct.pack(">i", round(value * 65536))


def tag_xyz(x, y, z):
    return b"XYZ " + b"\0" * 4 + s15(x) + s15(y) + s15(z)


def tag_curve(gamma):
    return b"curv" + b"\0" * 4 + struct.pack(">I", 1) + struct.pack(">H", round(gamma * 256)) + b"\0\0"


def tag_desc(text):
    ascii_text = text.encode("ascii") + b"\0"
    body = b"desc" + b"\0" * 4 + struct.pack(">I", len(ascii_text)) + ascii_text
    body += struct.pack(">II", 0, 0)  # no Unicode description
    body += struct.pack(">HB", 0, 0) + b"\0" * 67  # no ScriptCode description
    return body


def tag_text(text):
    return b"text" + b"\0" * 4 + text.encode("ascii") + b"\0"


grey = sys.argv[1] == "--grey"
target = sys.argv[-1]
rgb_tags = [
    (b"desc", tag_desc("Quillopix test RGB")),
    (b"cprt", tag_text("No copyright, use freely")),
    (b"wtpt", tag_xyz(0.9642, 1.0, 0.8249)),
    (b"rXYZ", tag_xyz(0.4361, 0.2225, 0.0139)),
    (b"gXYZ", tag_xyz(0.3851, 0.7169, 0.0971)),
    (b"bXYZ", tag_xyz(0.1431, 0.0606, 0.7141)),
    (b"rTRC", tag_curve(2.2)),
    (b"gTRC", tag_curve(2.2)),
    (b"bTRC", tag_curve(2.2)),
]
grey_tags = [
    (b"desc", tag_desc("Quillopix test grey")),
    (b"cprt", tag_text("No copyright, use freely")),
    (b"wtpt", tag_xyz(0.9642, 1.0, 0.8249)),
    (b"kTRC", tag_curve(2.2)),
]
tags = grey_tags if grey else rgb_tags

table_size = 4 + 12 * len(tags)
offset = 128 + table_size
table = struct.pack(">I", len(tags))
data = b""
for signature, body in tags:
    while (offset + len(data)) % 4:
        data += b"\0"
    table += signature + struct.pack(">II", offset + len(data), len(body))
    data += body
while len(data) % 4:
    data += b"\0"
size = 128 + table_size + len(data)

space = b"GRAY" if grey else b"RGB "
header = struct.pack(">I", size) + b"none" + bytes([2, 0x10, 0, 0]) + b"mntr" + space + b"XYZ "
header += struct.pack(">6H", 2021, 6, 15, 10, 30, 0)
header += b"acsp" + b"APPL" + struct.pack(">I", 0) + b"none" + b"none" + struct.pack(">II", 0, 0)
header += struct.pack(">I", 0)  # perceptual intent
header += s15(0.9642) + s15(1.0) + s15(0.8249) + b"none"
header += b"\0" * (128 - len(header))

with open(target, "wb") as out:
    out.write(header + table + data)
