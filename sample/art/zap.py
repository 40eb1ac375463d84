"""The timed choice's picture: the bar and the buttons that slide in at the right edge.

The game draws the bar (256 x 32 from (0, 384)) at (768, 251) and each shown button (256 x 64
from (0, row x 64), or from x 256 for the hovered one) at x 768 below it, so only the leftmost
32 pixels of each reach the 800-pixel screen: every mark a player must see lies in that strip.
The script's ZapAdd names a row; milka.txt offers row 0 (her hand) and row 1 (the scarf).
"""

from .paint import CREAM, GOLD, INDIGO, INK, ROSE, Canvas, text, with_alpha
from PIL import Image

BUTTON = (256, 64)
BAR_Y, BAR_H = 384, 32
VISIBLE = 32
# One mark for each of the six rows a script may name, read downward in the 32-pixel tab.
ROW_MARKS = ["手", "巻", "待", "呼", "走", "見"]


def _tab(picture, box, fill, border):
    c = Canvas(picture.size)
    # Rounded on the left only: the right side runs on past the screen's edge.
    left, top, right, bottom = box
    c.rect((left, top, right + 16, bottom), fill=fill, outline=border, width=2, radius=10)
    picture.alpha_composite(c.take())


def zap_parts(_):
    picture = Image.new("RGBA", (2 * BUTTON[0], BAR_Y + BAR_H), (0, 0, 0, 0))
    looks = [
        (with_alpha(INDIGO, 225), with_alpha(ROSE, 255), with_alpha(CREAM, 255)),  # normal
        (with_alpha(GOLD, 240), with_alpha(CREAM, 255), with_alpha(INK, 255)),  # hovered
    ]
    for column, (fill, border, ink) in enumerate(looks):
        x = column * BUTTON[0]
        for row, mark in enumerate(ROW_MARKS):
            y = row * BUTTON[1]
            _tab(picture, (x + 2, y + 3, x + BUTTON[0] - 18, y + BUTTON[1] - 3), fill, border)
            text(picture, (x + 2 + (VISIBLE - 2) // 2, y + BUTTON[1] // 2), mark, "gothic", 18, ink)
    # The bar: a slim gold-edged tab with a falling-sand mark, the sign that time runs.
    _tab(picture, (2, BAR_Y + 4, BUTTON[0] - 18, BAR_Y + BAR_H - 4), with_alpha(INK, 220), with_alpha(GOLD, 255))
    c = Canvas(picture.size)
    cx, top, bottom = 2 + (VISIBLE - 2) // 2, BAR_Y + 9, BAR_Y + BAR_H - 9
    c.polygon([(cx - 6, top), (cx + 6, top), (cx, (top + bottom) / 2)], fill=with_alpha(GOLD, 255))
    c.polygon([(cx, (top + bottom) / 2), (cx + 6, bottom), (cx - 6, bottom)], fill=with_alpha(GOLD, 255))
    picture.alpha_composite(c.take())
    return picture


RECIPES = [("system.arc", "zap_parts.bmp", zap_parts)]
