#!/usr/bin/python3
"""Every output format, read back by decoders that are not FreeImage.

    formats_e2e.py BINARY

Makes a colour test picture (24 bits) and a picture with graded transparency (32 bits) as Targa
files, converts them with `quorlin -c EXT` into every format of the table, and reads each output
with Pillow, ImageMagick, OpenImageIO's oiiotool (OpenEXR) or JxrDecApp (JPEG XR). It checks the
size of every output; the pixels of the lossless formats exactly; the lossy and reduced formats
by their peak signal-to-noise ratio (grey formats against the picture's luma); the black-and-white
formats by how many pixels agree with a threshold at the middle grey; the transparency of the
formats that carry it, with a frame as without; and that a frame is painted in every format.

Ends with 77 (skipped) when a decoder is missing, 1 on the first format that fails.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("skipped: Pillow (python3-pil) is not installed")
    sys.exit(77)

W, H = 64, 64  # square: an icon is square
FRAME = 6
FRAME_COLOUR = (200, 30, 60)

# What each format is checked against: "exact" pixels, "close" (PSNR), "grey" (PSNR against the
# luma), "bilevel" (agreement with a threshold); the decoder; whether a 32-bit input keeps its
# transparency exactly ("exact"), closely ("close") or not at all ("").
# fmt: off
FORMATS = [
    ("bmp",  "exact",   "pillow", ""),
    ("exr",  "close",   "oiio",   ""),
    ("gif",  "close",   "pillow", ""),
    ("hdr",  "close",   "magick", ""),
    ("ico",  "exact",   "pillow", "exact"),
    ("j2k",  "close",   "pillow", "close"),
    ("jng",  "close",   "magick", "close"),
    ("jp2",  "close",   "pillow", "close"),
    ("jpg",  "close",   "pillow", ""),
    ("jxr",  "exact",   "jxr",    "exact"),
    ("pbm",  "bilevel", "pillow", ""),
    ("pfm",  "close",   "magick", ""),
    ("pgm",  "grey",    "pillow", ""),
    ("png",  "exact",   "pillow", "exact"),
    ("ppm",  "exact",   "pillow", ""),
    ("tga",  "exact",   "pillow", "exact"),
    ("tiff", "exact",   "pillow", "exact"),
    ("wbmp", "bilevel", "magick", ""),
    ("webp", "exact",   "pillow", "exact"),
    ("xpm",  "exact",   "magick", ""),  # Pillow reads one character a pixel only
]
# fmt: on
MIN_PSNR = 28.0
MIN_AGREEMENT = 0.98
DECODER_TOOLS = {"magick": "convert", "oiio": "oiiotool", "jxr": "JxrDecApp"}


def colour_picture():
    """Smooth ramps in three directions and a few solid patches."""
    pixels = []
    for y in range(H):
        for x in range(W):
            r, g, b = x * 255 // (W - 1), y * 255 // (H - 1), (x + y) * 255 // (W + H - 2)
            if 10 <= x < 26 and 10 <= y < 26:
                r, g, b = 250, 250, 20
            if 40 <= x < 56 and 36 <= y < 56:
                r, g, b = 20, 40, 200
            pixels.append((r, g, b))
    return pixels


def alpha_of(x, y):
    return min(255, x * 255 // (W - 1) // 32 * 36 + 3)


def targa(path, pixels, alpha=False):
    """An uncompressed true-colour Targa, top-left origin."""
    depth = 32 if alpha else 24
    header = bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + W.to_bytes(2, "little") + H.to_bytes(2, "little")
    header += bytes([depth, 0x20 | (8 if alpha else 0)])
    body = bytearray()
    for i, (r, g, b) in enumerate(pixels):
        body += bytes([b, g, r])
        if alpha:
            body.append(alpha_of(i % W, i // W))
    with open(path, "wb") as f:
        f.write(header + body)


def luma(p):
    # The weights FreeImage turns colour into grey with.
    r, g, b = p
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def psnr(a, b):
    mse = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
    return float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)


def decode(path, decoder, work, alpha=False):
    """The picture as a Pillow image in RGB (or RGBA) mode."""
    mode = "RGBA" if alpha else "RGB"
    if decoder == "pillow":
        with Image.open(path) as im:
            if im.format == "ICO":
                im.size = max(im.info["sizes"])
            return im.convert(mode)
    via = os.path.join(work, "decoded.png")
    if decoder == "magick":
        # Float formats are read as linear light: keep the values as they are.
        subprocess.run(["convert", path, "-set", "colorspace", "sRGB", "-depth", "8", via], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elif decoder == "oiio":
        subprocess.run(["oiiotool", path, "-d", "uint8", "-o", via], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    elif decoder == "jxr":
        via = os.path.join(work, "decoded.tif")
        subprocess.run(["JxrDecApp", "-i", path, "-o", via], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    with Image.open(via) as im:
        return im.convert(mode)


def convert(binary, source, out, ext, *options):
    os.makedirs(out, exist_ok=True)
    subprocess.run([binary, "-i", source, "-o", out, "-c", ext, "--quiet", *options], check=True,
                   stdout=subprocess.DEVNULL)
    name = os.path.join(out, os.path.splitext(os.path.basename(source))[0] + "." + ext)
    if not os.path.isfile(name):
        raise AssertionError(f"no output {name}")
    return name


def check_colour(ext, kind, im, picture):
    if im.size != (W, H):
        return f"size {im.size}, expected {(W, H)}"
    got = list(im.getdata())
    if kind == "exact":
        wrong = sum(1 for a, b in zip(got, picture) if a != b)
        return f"{wrong} pixels differ" if wrong else ""
    if kind == "close":
        flat = [c for p in got for c in p]
        value = psnr(flat, [c for p in picture for c in p])
        return "" if value >= MIN_PSNR else f"PSNR {value:.1f} dB"
    grey = [luma(p) for p in picture]
    mine = [luma(p) for p in got]
    if kind == "grey":
        value = psnr(mine, grey)
        return "" if value >= MIN_PSNR else f"PSNR against the luma {value:.1f} dB"
    agree = sum(1 for a, b in zip(mine, grey) if (a >= 128) == (b >= 128)) / len(grey)
    return "" if agree >= MIN_AGREEMENT else f"{agree:.1%} of the pixels agree with the threshold"


def check_alpha(kind, im):
    got = [p[3] for p in im.getdata()]
    want = [alpha_of(i % W, i // W) for i in range(W * H)]
    if kind == "exact":
        wrong = sum(1 for a, b in zip(got, want) if a != b)
        return f"{wrong} alpha values differ" if wrong else ""
    value = psnr(got, want)
    return "" if value >= MIN_PSNR else f"alpha PSNR {value:.1f} dB"


def check_framed_alpha(kind, im):
    """A frame drawn on a picture with transparency is opaque; the inside keeps its alpha."""
    corner, inside = im.getpixel((1, 1))[3], im.getpixel((W // 2, H // 2))[3]
    want = alpha_of(W // 2, H // 2)
    limit = 0 if kind == "exact" else 8
    if corner < 255 - limit or abs(inside - want) > limit:
        return f"framed alpha {corner} at the corner, {inside} inside (expected 255, {want})"
    return ""


def check_frame(ext, kind, im):
    if im.size != (W, H):
        return f"size {im.size} with a frame"
    corner = im.getpixel((1, 1))
    if kind == "bilevel":
        want = 255 if luma(FRAME_COLOUR) >= 128 else 0
        return "" if all(c == want for c in corner) else f"frame corner {corner}"
    if kind == "grey":
        return "" if abs(luma(corner) - luma(FRAME_COLOUR)) <= 8 else f"frame corner {corner}"
    limit = 0 if kind == "exact" else 40
    far = max(abs(a - b) for a, b in zip(corner, FRAME_COLOUR))
    return "" if far <= limit else f"frame corner {corner}, expected {FRAME_COLOUR}"


def main():
    binary = os.path.realpath(sys.argv[1])
    for decoder, tool in DECODER_TOOLS.items():
        if shutil.which(tool) is None:
            print(f"skipped: {tool} ({decoder}) is not installed")
            return 77
    work = tempfile.mkdtemp()
    try:
        picture = colour_picture()
        colour = os.path.join(work, "colour.tga")
        clear = os.path.join(work, "clear.tga")
        targa(colour, picture)
        targa(clear, picture, alpha=True)
        frame = [f"--fr-solid-{side}={FRAME}" for side in ("left", "right", "top", "bottom")]
        frame += [f"--fr-solid-{side}-color=%02X%02X%02X" % FRAME_COLOUR for side in ("left", "right", "top", "bottom")]
        failures = []
        for ext, kind, decoder, alpha in FORMATS:
            out = os.path.join(work, ext)
            problem = check_colour(ext, kind, decode(convert(binary, colour, out, ext), decoder, work), picture)
            if not problem and alpha:
                im = decode(convert(binary, clear, out, ext), decoder, work, alpha=True)
                problem = check_alpha(alpha, im)
            if not problem and alpha:
                framed = convert(binary, clear, os.path.join(out, "framed-alpha"), ext, *frame)
                problem = check_framed_alpha(alpha, decode(framed, decoder, work, alpha=True))
            if not problem:
                framed = convert(binary, colour, os.path.join(out, "framed"), ext, *frame)
                problem = check_frame(ext, kind, decode(framed, decoder, work))
            print(f"{ext:5} {kind:8} {decoder:7} {problem or 'ok'}")
            if problem:
                failures.append(ext)
        if failures:
            print("FAIL: " + ", ".join(failures))
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
