#!/usr/bin/env python3
"""Draws Spotwright's icon (a signal tower with waves over a grey gradient) as a multi-size .ico:
16 to 48 px as plain bitmaps, 64 to 256 px as PNG images (what Windows Vista and later read),
so that Explorer has a sharp image at every scale. Run once; the result is kept in
src/windows/spotwright.ico."""
import struct
import sys
import zlib

BITMAP_SIZES = (16, 20, 24, 32, 40, 48)
PNG_SIZES = (64, 128, 256)
# Sizes from this one up are drawn with 4x4 samples per pixel (smooth edges); the smaller ones
# pixel by pixel, which keeps their lines crisp.
SMOOTH_FROM = 40


def colour_at(x, y, size):
    """The colour of the point (x, y) of the picture, in pixels of a `size` square."""
    c = 0xC0 - (0x40 * y) // (size - 1)  # gradient background, silver to grey
    bg = (c, c, c)
    cx = size / 2 - 0.5
    s = size / 32
    # Tower: a narrow triangle.
    if y >= 12 * s and abs(x - cx) <= (y - 12 * s) / 3 + 0.6 * s and y <= 29 * s:
        return (40, 40, 120)
    # Waves: arcs around the tower's top.
    dx, dy = x - cx, y - 12 * s
    r = (dx * dx + dy * dy) ** 0.5
    if dy < 2 * s and abs(dx) > 1.5 * s:
        for radius in (5 * s, 9 * s, 13 * s):
            if abs(r - radius) < 1.0 * s + 0.3:
                return (200, 40, 40)
    return bg


def pixel(x, y, size):
    """(r, g, b, a) of one pixel, top-down."""
    if size < SMOOTH_FROM:
        return colour_at(x, y, size) + (255,)
    n = 4
    total = [0, 0, 0]
    for i in range(n):
        for j in range(n):
            colour = colour_at(x - 0.5 + (i + 0.5) / n, y - 0.5 + (j + 0.5) / n, size)
            for k in range(3):
                total[k] += colour[k]
    return tuple(round(t / (n * n)) for t in total) + (255,)


def bitmap(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows.append(struct.pack("BBBB", b, g, r, a))
    xor = b"".join(rows)
    mask = b"\x00" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def png(size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size))
                   for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(path):
    entries = [(size, bitmap(size)) for size in BITMAP_SIZES]
    entries += [(size, png(size)) for size in PNG_SIZES]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        side = size % 256  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in entries)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/windows/spotwright.ico")
