"""Recipes of the story's own pictures beyond the first scene's: the town at dawn and at
dusk, the inside of the clock tower and its pendulum, the town map the lunch-break choice
is made on (its picture, the hit picture whose flat colours are the three places, and a
glow over each place for the pointer), the old book's page for the vertical window, the
note card of the map's window, the heroines' faces for the message window, a blush laid
over Milka's picture, the three sheets of falling leaves and the snowflakes.

The hit picture is drawn without smoothing: every pixel of a place is exactly its colour,
since the program compares colours byte for byte.
"""

import math

from PIL import Image, ImageDraw

from . import figures, scenery
from .paint import (CREAM, GOLD, INK, LEAF, NAVY, ROSE, Canvas, gradient, radial, soften, text, with_alpha)

SCREEN = (800, 600)


# ---- Backgrounds ----

def town_dawn(_):
    return scenery.landscape("dawn", crow_count=4, seed=31).convert("RGB")


def town_dusk(_):
    # The tower stands at x 610 with its face at (594..626, 270..302): the zoom view of the
    # dusk scene looks at it.
    return scenery.landscape("dusk", crow_count=7, seed=32).convert("RGB")


def tower_inside(_):
    """Inside the clock tower at night: the great wheels in the dark, moonlight through a
    round window."""
    picture = gradient(SCREEN, [(0.0, (22, 20, 40)), (0.6, (36, 30, 56)), (1.0, (18, 16, 30))]).convert("RGBA")
    c = Canvas(SCREEN)
    c.ellipse((330, 40, 470, 180), fill=(180, 196, 232, 255))
    c.rect((396, 40, 404, 180), fill=(30, 26, 48, 255))
    c.rect((330, 106, 470, 114), fill=(30, 26, 48, 255))
    for cx, cy, r, teeth in ((150, 300, 120, 16), (650, 260, 90, 12), (560, 470, 70, 10), (260, 500, 60, 9)):
        ring = []
        for k in range(teeth * 2):
            angle = k * math.pi / teeth
            reach = r if k % 2 == 0 else r * 0.86
            ring.append((cx + reach * math.cos(angle), cy + reach * math.sin(angle)))
        c.polygon(ring, fill=(74, 62, 70, 255))
        c.ellipse((cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6), fill=(46, 40, 58, 255))
        c.ellipse((cx - r * 0.12, cy - r * 0.12, cx + r * 0.12, cy + r * 0.12), fill=(120, 100, 80, 255))
    c.rect((0, 560, 800, 600), fill=(30, 24, 36, 255))
    picture.alpha_composite(c.take())
    picture.alpha_composite(radial(SCREEN, (400, 110), 320, (190, 206, 255, 70), (190, 206, 255, 0)))
    return picture.convert("RGB")


# The pendulum: a rod hanging from its pivot at (60, 10) with a brass bob; swung round that
# point by the script.
PENDULUM = (120, 420)


def pendulum(_):
    c = Canvas(PENDULUM)
    c.ellipse((50, 0, 70, 20), fill=(150, 120, 70, 255))
    c.rect((56, 10, 64, 340), fill=(120, 96, 60, 255))
    c.ellipse((10, 320, 110, 420), fill=with_alpha(GOLD, 255), outline=(120, 90, 40, 255), width=4)
    c.ellipse((34, 340, 62, 366), fill=(255, 240, 200, 140))
    return c.take()


# ---- The town map of the lunch-break choice ----

# Each place: its colour in the hit picture, the box it covers, and its name.
MAP_PLACES = [
    ((255, 0, 0), (70, 150, 290, 400), "図書館"),
    ((0, 255, 0), (300, 90, 500, 330), "時計塔"),
    ((0, 0, 255), (520, 160, 740, 410), "屋上"),
]


def town_map(_):
    picture = gradient(SCREEN, [(0.0, (236, 222, 190)), (1.0, (214, 196, 160))]).convert("RGBA")
    c = Canvas(SCREEN)
    c.rect((30, 30, 770, 570), fill=None, outline=(120, 90, 60, 255), width=3)
    # The roads between the places.
    c.line([(180, 320), (400, 250), (630, 320)], fill=(176, 150, 110, 255), width=14)
    c.line([(400, 250), (400, 540)], fill=(176, 150, 110, 255), width=14)
    for colour, (x0, y0, x1, y1), _ in MAP_PLACES:
        c.rect((x0 + 20, y0 + 30, x1 - 20, y1 - 60), fill=(246, 238, 220, 255), outline=(120, 90, 60, 255),
               width=2, radius=10)
    # Library: shelves; tower: the tower itself; rooftop: the school with its fence.
    for k in range(5):
        c.rect((110 + k * 32, 210, 130 + k * 32, 300), fill=(150, 60, 60, 255) if k % 2 else (60, 90, 140, 255))
    c.rect((380, 150, 420, 260), fill=(96, 80, 90, 255))
    c.polygon([(374, 152), (400, 110), (426, 152)], fill=(96, 80, 90, 255))
    c.ellipse((388, 170, 412, 194), fill=with_alpha(CREAM, 255))
    c.rect((570, 250, 690, 330), fill=(180, 170, 176, 255))
    for x in range(570, 691, 20):
        c.line([(x, 220), (x, 250)], fill=(96, 80, 90, 255), width=2)
    c.line([(570, 220), (690, 220)], fill=(96, 80, 90, 255), width=2)
    picture.alpha_composite(c.take())
    for _, (x0, y0, x1, y1), name in MAP_PLACES:
        text(picture, ((x0 + x1) // 2, y1 - 36), name, "mincho", 24, (80, 56, 36, 255))
    text(picture, (400, 64), "昼休み、どこへ行こう？", "mincho", 26, with_alpha(NAVY, 255))
    text(picture, (400, 555), "コーヴィンウィック学園　校内図", "gothic", 14, (120, 90, 60, 255))
    return picture.convert("RGB")


def map_hit(_):
    picture = Image.new("RGB", SCREEN, (0, 0, 0))
    draw = ImageDraw.Draw(picture)
    for colour, box, _ in MAP_PLACES:
        draw.rectangle(box, fill=colour)
    return picture


def map_glow(index):
    def paint(_):
        _, (x0, y0, x1, y1), _ = MAP_PLACES[index]
        c = Canvas(SCREEN)
        c.rect((x0 + 14, y0 + 24, x1 - 14, y1 - 54), fill=(255, 236, 170, 70), outline=with_alpha(GOLD, 255),
               width=5, radius=14)
        return soften(c.take(), 1)
    return paint


# ---- Windows and faces ----

def book_page(_):
    """The old book of the library, opened over the whole screen; its text runs in columns
    from the right."""
    picture = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
    c = Canvas(SCREEN)
    c.rect((60, 30, 740, 570), fill=(238, 226, 196, 245), outline=(120, 90, 60, 255), width=3, radius=6)
    c.line([(400, 34), (400, 566)], fill=(190, 170, 130, 255), width=2)
    picture.alpha_composite(c.take())
    return picture


def note_card(_):
    """The map's window: a small card at the top of the screen."""
    picture = Image.new("RGBA", (520, 120), (0, 0, 0, 0))
    c = Canvas(picture.size)
    c.rect((2, 2, 518, 118), fill=(252, 246, 230, 235), outline=(140, 110, 70, 255), width=2, radius=12)
    picture.alpha_composite(c.take())
    return picture


FACE_BOX = (90, 70, 270, 300)


def face(heroine):
    def paint(_):
        picture = figures.figure(heroine, "smile").crop(FACE_BOX)
        return figures.scaled(picture, 0.6)
    return paint


# Milka's blush, laid over her picture at (120, 222) of it: her cheeks sit there.
BLUSH_AT = (120, 222)


def blush(_):
    c = Canvas((120, 32))
    c.ellipse((2, 4, 48, 28), fill=with_alpha(ROSE, 170))
    c.ellipse((72, 4, 118, 28), fill=with_alpha(ROSE, 170))
    for x in (12, 22, 32, 82, 92, 102):
        c.line([(x, 10), (x - 5, 22)], fill=(220, 90, 110, 200), width=2)
    return soften(c.take(), 1)


# ---- Falling leaves: the sheets the leaf effect cuts its frames from, side by side ----

# The leaf effect copies every pixel but the colour key, pure green: the sheets are 24-bit
# pictures on that green, drawn without smoothing so that no edge pixel is a green mix.
COLOUR_KEY = (0, 255, 0)
LEAF_SHEETS = {"chaha00.bmp": (80, 64, 6), "chaha01.bmp": (80, 80, 8), "chaha02.bmp": (112, 48, 8)}
LEAF_COLOURS = {"chaha00.bmp": (210, 120, 50), "chaha01.bmp": (200, 70, 50), "chaha02.bmp": LEAF}


def leaf_sheet(name):
    """A leaf turning over: its width shrinks and grows frame by frame, as if seen edge-on."""
    width, height, frames = LEAF_SHEETS[name]
    colour = LEAF_COLOURS[name]

    def paint(_):
        sheet = Image.new("RGB", (width * frames, height), COLOUR_KEY)
        draw = ImageDraw.Draw(sheet)
        vein = tuple(int(c * 0.6) for c in colour)
        for f in range(frames):
            turn = abs(math.cos(math.pi * f / frames))
            half_w = max(2.0, width * 0.38 * turn)
            half_h = height * 0.32
            cx, cy = f * width + width / 2, height / 2
            draw.polygon([(cx - half_w, cy), (cx, cy - half_h), (cx + half_w, cy), (cx, cy + half_h)], fill=colour)
            draw.line([(cx - half_w, cy), (cx + half_w, cy)], fill=vein, width=1)
        return sheet
    return paint


# ---- Snow: the snow effect adds its flakes to the screen, so a flake is light on black ----

SNOW_FLAKES = {"雪.bmp": 8, "雪2.bmp": 12, "雪3.bmp": 16}


def snowflake(size):
    def paint(_):
        return radial((size, size), (size / 2, size / 2), size / 2, (255, 255, 255, 255), (0, 0, 0, 255)).convert("RGB")
    return paint


RECIPES = [
    ("bg.arc", "bg_town_dawn.png", town_dawn),
    ("bg.arc", "bg_town_dusk.png", town_dusk),
    ("bg.arc", "bg_tower_inside.png", tower_inside),
    ("bg.arc", "bg_map.png", town_map),
    ("effect.arc", "pendulum.png", pendulum),
    ("effect.arc", "map_hit.bmp", map_hit),
    ("effect.arc", "book_page.png", book_page),
    ("system.arc", "map_note.png", note_card),
    ("std.arc", "parts_blush.png", blush),
]
RECIPES += [("effect.arc", f"map_over_{k + 1}.png", map_glow(k)) for k in range(len(MAP_PLACES))]
RECIPES += [("system.arc", f"face_{name}.png", face(name)) for name in figures.HEROINES]
RECIPES += [("effect.arc", name, leaf_sheet(name)) for name in LEAF_SHEETS]
# These take the place of the first recipes of the flakes, which were white on transparent
# and so added white squares to the screen.
REPLACED = set(SNOW_FLAKES)
RECIPES += [("effect.arc", name, snowflake(size)) for name, size in SNOW_FLAKES.items()]
