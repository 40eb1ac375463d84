"""Recipes of the backlog screen: the frame laid over the scene and its parts picture.

The screen draws each entry in a band 60 pixels high from y = 60 + 60k (k = 0 to 7): the
speaker's name in black at (38, y), so the frame gives every band a light name tab there,
the text in its own colours from (268, y - 12) over a dark pane, the voice icon at (242, y)
and the scroll thumb at x 738 between y 60 and 541. The buttons are areas of the frame
picture only; ROWS is also the source of text/sys/system8.lib.
"""

from PIL import Image

from .paint import CREAM, GOLD, INK, NAVY, Canvas, text, with_alpha

SCREEN = (800, 600)
PARTS = (96, 80)
ICON = (0, 60, 32, 18)
THUMB = (32, 60, 24, 13)
BAND_TOPS = [60 + 60 * k for k in range(8)]
# (number, label, x, y, w, h) of the buttons, in the table's order; row 6 is not used.
ROWS = [
    (1, "▲▲", 420, 556, 60, 32),
    (2, "▲", 486, 556, 60, 32),
    (3, "▼", 552, 556, 60, 32),
    (4, "▼▼", 618, 556, 60, 32),
    (5, "閉じる", 690, 556, 90, 32),
    (6, "", 0, 0, 0, 0),
]


def frame(_):
    picture = Image.new("RGBA", SCREEN, (0, 0, 0, 0))
    c = Canvas(SCREEN)
    # The scene stays faintly visible through the pane.
    c.rect((0, 0, SCREEN[0], SCREEN[1]), fill=with_alpha(INK, 190))
    c.rect((12, 44, 728, 546), fill=with_alpha(NAVY, 90), outline=with_alpha(GOLD, 160), width=2, radius=8)
    for y in BAND_TOPS:
        c.rect((30, y - 4, 236, y + 26), fill=with_alpha(CREAM, 235), radius=6)
    c.rect((738, 60, 762, 541), fill=with_alpha(NAVY, 220), outline=with_alpha(GOLD, 120), width=1, radius=4)
    for _, label, x, y, w, h in ROWS:
        if w:
            c.rect((x, y, x + w, y + h), fill=with_alpha(NAVY, 235), outline=with_alpha(GOLD, 220), width=2, radius=6)
    picture.alpha_composite(c.take())
    text(picture, (30, 24), "バックログ", "gothic", 20, with_alpha(CREAM, 255), anchor="lm")
    for _, label, x, y, w, h in ROWS:
        if w:
            text(picture, (x + w // 2, y + h // 2), label, "gothic", 16, with_alpha(CREAM, 255))
    return picture


def parts(_):
    picture = Image.new("RGBA", PARTS, (0, 0, 0, 0))
    c = Canvas(PARTS)
    x, y, w, h = ICON
    c.rect((x, y, x + w, y + h), fill=with_alpha(NAVY, 230), outline=with_alpha(GOLD, 255), width=1, radius=4)
    # A loudspeaker and two arcs.
    c.polygon([(x + 7, y + 7), (x + 11, y + 7), (x + 16, y + 3), (x + 16, y + 15), (x + 11, y + 11), (x + 7, y + 11)],
              fill=with_alpha(GOLD, 255))
    c.arc((x + 14, y + 4, x + 22, y + 14), -60, 60, fill=with_alpha(GOLD, 255), width=1)
    c.arc((x + 16, y + 1, x + 27, y + 17), -60, 60, fill=with_alpha(GOLD, 255), width=1)
    x, y, w, h = THUMB
    c.rect((x, y, x + w, y + h), fill=with_alpha(GOLD, 255), outline=with_alpha(CREAM, 255), width=1, radius=3)
    picture.alpha_composite(c.take())
    return picture


RECIPES = [
    ("system.arc", "backrog.bmp", frame),
    ("system.arc", "backrog_parts.bmp", parts),
]
