#!/usr/bin/env python3
"""Writes the sample Targa images under examples/samples/ (run from anywhere).

Small pictures with flat colour blocks and gradients, in the Targa variants the converter
meets most: 24-bit, 32-bit with alpha, run-length encoded, 8-bit colour-mapped and 8-bit grey,
one of them in a nested folder.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "samples")
W, H = 96, 64


def pixel(x, y):
    """Four flat quadrants with a gradient band at the bottom: (r, g, b)."""
    if y >= H - 16:
        v = x * 255 // (W - 1)
        return v, v, 255 - v
    quadrant = (x >= W // 2) + 2 * (y >= (H - 16) // 2)
    return [(220, 40, 40), (40, 180, 60), (40, 80, 220), (240, 200, 40)][quadrant]


def header(image_type, bpp, descriptor, cmap=(0, 0, 0)):
    cmap_type = 1 if cmap[1] else 0
    return struct.pack("<BBBHHBHHHHBB", 0, cmap_type, image_type, cmap[0], cmap[1], cmap[2],
                       0, 0, W, H, bpp, descriptor)


def rows():
    # Targa stores the bottom row first unless the descriptor says top-down.
    for y in range(H - 1, -1, -1):
        yield [pixel(x, y) for x in range(W)]


def rle(pixels, size):
    out = bytearray()
    i = 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
            run += 1
        if run > 1:
            out.append(0x80 | (run - 1))
            out += pixels[i]
            i += run
            continue
        start = i
        while i < len(pixels) and i - start < 128 and (i + 1 >= len(pixels) or pixels[i + 1] != pixels[i]):
            i += 1
        out.append(i - start - 1)
        for p in pixels[start:i]:
            out += p
    return bytes(out)


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    bgr = [bytes((b, g, r)) for row in rows() for (r, g, b) in row]
    write("flat-24bit.tga", header(2, 24, 0) + b"".join(bgr))

    bgra = []
    for y, row in enumerate(rows()):
        for x, (r, g, b) in enumerate(row):
            bgra.append(bytes((b, g, r, 255 if x < W // 2 else 128)))
    write("alpha-32bit.tga", header(2, 32, 8) + b"".join(bgra))

    write("nested/deeper/rle-24bit.tga", header(10, 24, 0) + rle(bgr, 3))

    palette = sorted({p for row in rows() for p in row})
    index = {p: i for i, p in enumerate(palette)}
    indices = bytes(index[p] for row in rows() for p in row)
    cmap = b"".join(bytes((b, g, r)) for (r, g, b) in palette)
    write("nested/colormap-8bit.tga", header(1, 8, 0, (0, len(palette), 24)) + cmap + indices)

    grey = bytes((r * 77 + g * 150 + b * 29) >> 8 for row in rows() for (r, g, b) in row)
    write("grey-8bit.tga", header(3, 8, 0) + grey)


if __name__ == "__main__":
    main()
