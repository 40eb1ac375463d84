"""Recipes of the pictures of the system-button bar, the right-click menu and the panic
cover that the other recipe lists do not hold: the cover a player raises at a glance, a
plain text-editor window with an empty, untitled document, of the game's screen size.
"""

from PIL import Image

from .paint import Canvas, layer, text

SCREEN = (800, 600)


def panic_cover(_):
    picture = Image.new("RGBA", SCREEN, (255, 255, 255, 255))
    c = Canvas(SCREEN)
    # Title bar, menu bar and the text area's frame of a plain editor window.
    c.rect((0, 0, 800, 24), fill=(210, 214, 222, 255))
    c.rect((0, 24, 800, 44), fill=(240, 240, 240, 255))
    c.line([(0, 44), (800, 44)], fill=(160, 160, 170, 255), width=1)
    c.rect((2, 46, 798, 598), fill=None, outline=(180, 180, 190, 255), width=1)
    c.line([(8, 52), (8, 68)], fill=(0, 0, 0, 255), width=1)
    picture = layer(picture, c.take())
    text(picture, (8, 12), "無題 - テキスト", "gothic", 13, (20, 20, 20, 255), anchor="lm")
    for x, word in ((8, "ファイル(F)"), (88, "編集(E)"), (150, "書式(O)"), (212, "表示(V)"), (274, "ヘルプ(H)")):
        text(picture, (x, 34), word, "gothic", 12, (20, 20, 20, 255), anchor="lm")
    # Shown as it is: a full-screen 24-bit picture.
    return picture.convert("RGB")


RECIPES = [
    ("system.arc", "panic.bmp", panic_cover),
]
