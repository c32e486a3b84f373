#!/usr/bin/env python3
"""Draws vlet's icon, a white "v" on a blue rounded square, and writes it as a Windows icon
file with images of 16 to 64 pixels (32-bit BMP images, the form every Windows reads).

Usage: make_icon.py OUTPUT.ico
"""

import struct
import sys

SIZES = (16, 24, 32, 48, 64)
BLUE = (0x1F, 0x5F, 0xBF)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per pixel and axis, for smooth edges


def inside_square(x, y):
    """Whether the point (in 0..1 units) lies in the square with corners rounded by 0.18."""
    r = 0.18
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def inside_v(x, y):
    """The two strokes of the "v", from the top corners to the bottom middle (y grows down)."""
    half_width = 0.075
    return (distance_to_segment(x, y, 0.27, 0.25, 0.5, 0.76) <= half_width or
            distance_to_segment(x, y, 0.73, 0.25, 0.5, 0.76) <= half_width)


def pixel(size, column, row):
    """Blue-green-red-alpha bytes of one pixel, row 0 at the top."""
    square = stroke = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = (column + (i + 0.5) / SAMPLES) / size
            y = (row + (j + 0.5) / SAMPLES) / size
            if inside_square(x, y):
                square += 1
                stroke += inside_v(x, y)
    if square == 0:
        return bytes(4)
    share = stroke / square
    color = [round(b * (1 - share) + w * share) for b, w in zip(BLUE, WHITE)]
    alpha = round(255 * square / SAMPLES ** 2)
    return bytes((color[2], color[1], color[0], alpha))


def image(size):
    """A BMP image as an icon holds it: the header with twice the height, the pixels bottom
    row first, then an all-zero mask (the alpha channel decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b"".join(b"".join(pixel(size, c, r) for c in range(size))
                    for r in reversed(range(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + rows + bytes(mask_row * size)


def main():
    images = [image(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in zip(SIZES, images):
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
