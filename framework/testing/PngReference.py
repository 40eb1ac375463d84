#!/usr/bin/python3
"""Reference pixels of PNG pictures from an independent decoder (Pillow), for the tests of
the engine's PNG reader.

Usage: PngReference.py SOURCE_DIR OUTPUT_DIR

For every SOURCE_DIR/**/NAME.png it writes OUTPUT_DIR/NAME.rgba: the width and the height as
little-endian 32-bit numbers, then width x height pixels of red, green, blue and alpha. Samples
of 16 bits keep their high byte, which is what the engine's reader keeps; transparency from a
tRNS chunk becomes alpha, as Pillow's RGBA conversion gives it.
"""

import pathlib
import struct
import sys

from PIL import Image


def reference(path):
    image = Image.open(path)
    image.load()
    if image.mode in ("I", "I;16", "I;16B"):
        # 16-bit grey: Pillow keeps the whole sample; take its high byte.
        grey = bytes(v >> 8 for v in image.getdata())
        rgba = bytearray()
        for g in grey:
            rgba += bytes((g, g, g, 255))
        return image.size, bytes(rgba)
    return image.size, image.convert("RGBA").tobytes()


def main():
    source = pathlib.Path(sys.argv[1])
    output = pathlib.Path(sys.argv[2])
    output.mkdir(parents=True, exist_ok=True)
    for path in sorted(source.rglob("*.png")):
        (width, height), rgba = reference(path)
        if len(rgba) != width * height * 4:
            raise SystemExit(f"{path}: {len(rgba)} bytes for {width} x {height}")
        (output / (path.stem + ".rgba")).write_bytes(struct.pack("<II", width, height) + rgba)


if __name__ == "__main__":
    main()
