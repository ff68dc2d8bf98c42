#!/usr/bin/env python3
"""Draws Spotwright's icon (a signal tower with waves over a grey gradient) as a 32x32 and
16x16 .ico. Run once; the result is kept in src/app/spotwright.ico."""
import struct
import sys


def pixel(x, y, size):
    # Gradient background, silver to grey.
    c = 0xC0 - (0x40 * y) // (size - 1)
    bg = (c, c, c, 255)
    cx = size / 2 - 0.5
    s = size / 32
    # Tower: a narrow triangle.
    if y >= 12 * s and abs(x - cx) <= (y - 12 * s) / 3 + 0.6 * s and y <= 29 * s:
        return (40, 40, 120, 255)
    # Waves: arcs around the tower's top.
    dx, dy = x - cx, y - 12 * s
    r = (dx * dx + dy * dy) ** 0.5
    if dy < 2 * s and abs(dx) > 1.5 * s:
        for radius in (5 * s, 9 * s, 13 * s):
            if abs(r - radius) < 1.0 * s + 0.3:
                return (200, 40, 40, 255)
    return bg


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


def main(path):
    images = [bitmap(32), bitmap(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/spotwright.ico")
