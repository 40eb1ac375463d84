"""Recipes of the transitions' own pictures: grey rule and mask pictures (the program keeps
their blue bytes as an 8-bit plane, so they are plain grey RGB PNGs) and the pattern strip
laid tile by tile over the new scene. Everything is computed, nothing random, so that two
builds give the same bytes.

- rule_diagonal.png: bright at the top left, dark at the bottom right, for the rule wipes;
- rule_rings_small.png: rings of a quarter of the screen's size; the program pads a smaller
  rule picture with 0, so its right and bottom change last;
- mask_ripples.png: soft overlapping waves for the mask cross-fade;
- grad_wipe.png: a gradient 255 at the left to 0 at the right, the directed rule cross-fade's
  moving edge;
- pattern_petals.png: eight frames of 40 x 40 side by side, a petal that opens until it
  covers its tile.
"""

import math

from PIL import Image

SCREEN = (800, 600)


def grey(size, value):
    """An RGB picture whose pixel (x, y) is the grey value(x, y), clamped to 0..255."""
    width, height = size
    data = bytearray()
    for y in range(height):
        for x in range(width):
            v = max(0, min(255, int(value(x, y))))
            data += bytes((v, v, v))
    return Image.frombytes("RGB", size, bytes(data))


def rule_diagonal(_):
    width, height = SCREEN
    return grey(SCREEN, lambda x, y: 255 - (x + y) * 255 / (width + height - 2))


def rule_rings_small(_):
    size = (SCREEN[0] // 2, SCREEN[1] // 2)
    cx, cy = size[0] / 2, size[1] / 2
    return grey(size, lambda x, y: 127.5 + 127.5 * math.cos(math.hypot(x - cx, y - cy) / 12.0))


def mask_ripples(_):
    def value(x, y):
        wave = math.sin(x / 37.0) + math.sin(y / 29.0) + math.sin((x + y) / 53.0)
        return (wave + 3.0) * 255 / 6.0
    return grey(SCREEN, value)


def grad_wipe(_):
    width = SCREEN[0]
    return grey(SCREEN, lambda x, y: 255 - x * 255 / (width - 1))


PETAL_FRAMES = 8
PETAL_TILE = 40


def pattern_petals(_):
    strip = Image.new("RGBA", (PETAL_FRAMES * PETAL_TILE, PETAL_TILE), (0, 0, 0, 0))
    pixels = strip.load()
    half = PETAL_TILE / 2
    for f in range(PETAL_FRAMES):
        # The petal's reach grows to the tile's corner in the last frame.
        reach = (f + 1) / PETAL_FRAMES * half * math.sqrt(2) + 0.5
        for y in range(PETAL_TILE):
            for x in range(PETAL_TILE):
                dx, dy = x + 0.5 - half, y + 0.5 - half
                r = math.hypot(dx, dy)
                petals = 0.85 + 0.15 * math.cos(4 * math.atan2(dy, dx))
                edge = (reach * petals - r) * 64
                alpha = 255 if f == PETAL_FRAMES - 1 else max(0, min(255, int(edge)))
                pixels[f * PETAL_TILE + x, y] = (236, 196, 214, alpha)
    return strip


RECIPES = [
    ("effect.arc", "rule_diagonal.png", rule_diagonal),
    ("effect.arc", "rule_rings_small.png", rule_rings_small),
    ("effect.arc", "mask_ripples.png", mask_ripples),
    ("effect.arc", "grad_wipe.png", grad_wipe),
    ("effect.arc", "pattern_petals.png", pattern_petals),
]
