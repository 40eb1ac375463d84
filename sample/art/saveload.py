"""Recipes of the save/load screen: a background for each mode and one parts picture.

The screen draws its background, then only the hovered row from the parts picture, then the
eight slot panels (352 x 108) at (row x + 11, row y + 4): the thumbnail at the panel's left
(120 x 90 from y 6) and the texts in black with a grey shadow from x 130, so each slot's pane
in the background is light where the texts stand and dark in the thumbnail's hole. The page
button of the quick saves (row 21) is offered in load mode only, so only the load background
shows it. ROWS is also the source of text/sys/system5-1.lib.txt.
"""

from PIL import Image

from .paint import CREAM, GOLD, INK, NAVY, SKY, Canvas, gradient, layer, text, with_alpha

SCREEN = (800, 600)
PARTS = (800, 290)
PANEL = (352, 108)
SLOT = (374, 116)
PAGE = (40, 30)
BUTTON = (90, 30)
# Where each kind of row keeps its hover and pressed pictures in the parts picture.
SLOT_HOVER, SLOT_PRESSED = (0, 0), (380, 0)
PAGE_HOVER_Y, PAGE_PRESSED_Y, PAGE_STEP = 130, 170, 44
BUTTON_HOVER_Y, BUTTON_PRESSED_Y, BUTTON_STEP = 210, 250, 100

SLOT_X = (20, 410)
SLOT_Y = [70 + 118 * k for k in range(4)]
PAGE_LABELS = [str(n) for n in range(1, 13)] + ["Q"]
BUTTON_LABELS = ["戻る", "タイトル", "終了"]


def _rows():
    """(number, label, x, y, w, h, hover (sx, sy), pressed (sx, sy)) in the table's order."""
    rows = []
    for i in range(8):
        x, y = SLOT_X[i // 4], SLOT_Y[i % 4]
        rows.append((i + 1, f"スロット{i + 1}", x, y) + SLOT + (SLOT_HOVER, SLOT_PRESSED))
    for i, label in enumerate(PAGE_LABELS):
        sx = PAGE_STEP * i
        rows.append((9 + i, f"ページ{label}", 20 + PAGE_STEP * i, 552) + PAGE + ((sx, PAGE_HOVER_Y), (sx, PAGE_PRESSED_Y)))
    for j, label in enumerate(BUTTON_LABELS):
        sx = BUTTON_STEP * j
        rows.append((22 + j, label, 500 + 96 * j, 20) + BUTTON + ((sx, BUTTON_HOVER_Y), (sx, BUTTON_PRESSED_Y)))
    return rows


ROWS = _rows()


def table_text():
    """The layout table's source as text/sys/system5-1.lib.txt holds it; the normal and
    disabled states are the background's, so they point at the hover picture."""
    lines = ["セーブロード画面,24", "番号,項目,x,y,幅,高さ,通常x,通常y,オーバーx,オーバーy,押下x,押下y,無効x,無効y"]
    for n, label, x, y, w, h, hover, pressed in ROWS:
        lines.append(f"{n},{label},{x},{y},{w},{h},{hover[0]},{hover[1]},{hover[0]},{hover[1]},"
                     f"{pressed[0]},{pressed[1]},{hover[0]},{hover[1]}")
    return "\n".join(lines) + "\n"


def _accent(mode):
    return GOLD if mode == "save" else SKY


def background(mode):
    def draw(_):
        accent = _accent(mode)
        picture = gradient(SCREEN, [(0.0, with_alpha(NAVY, 255)), (1.0, (12, 14, 40, 255))])
        c = Canvas(SCREEN)
        for n, _label, x, y, w, h, _hover, _pressed in ROWS:
            if n <= 8:
                px, py = x + 11, y + 4
                c.rect((px, py, px + PANEL[0], py + PANEL[1]), fill=with_alpha(CREAM, 235),
                       outline=with_alpha(accent, 200), width=1, radius=6)
                c.rect((px, py + 6, px + 120, py + 96), fill=with_alpha(INK, 255))
            elif n == 21 and mode == "save":
                continue
            else:
                c.rect((x, y, x + w, y + h), fill=with_alpha(NAVY, 235), outline=with_alpha(accent, 200), width=1,
                       radius=5)
        picture = layer(picture, c.take())
        title = "セーブ" if mode == "save" else "ロード"
        text(picture, (30, 35), title, "gothic", 26, with_alpha(CREAM, 255), anchor="lm", stroke=1,
             stroke_fill=with_alpha(INK, 255))
        for n, label, x, y, w, h, _hover, _pressed in ROWS:
            if n <= 8 or (n == 21 and mode == "save"):
                continue
            shown = label[3:] if label.startswith("ページ") else label
            text(picture, (x + w // 2, y + h // 2), shown, "gothic", 14, with_alpha(CREAM, 255))
        return picture.convert("RGB")
    return draw


def parts(_):
    picture = Image.new("RGBA", PARTS, (0, 0, 0, 0))
    c = Canvas(PARTS)
    # A slot's glow stands round its panel: only the rim shows past the panel drawn over it.
    for (sx, sy), fill in ((SLOT_HOVER, with_alpha(GOLD, 150)), (SLOT_PRESSED, with_alpha(CREAM, 220))):
        c.rect((sx, sy, sx + SLOT[0], sy + SLOT[1]), fill=fill, radius=9)
    for i in range(len(PAGE_LABELS)):
        sx = PAGE_STEP * i
        c.rect((sx, PAGE_HOVER_Y, sx + PAGE[0], PAGE_HOVER_Y + PAGE[1]), fill=with_alpha(GOLD, 120),
               outline=with_alpha(GOLD, 255), width=1, radius=5)
        c.rect((sx, PAGE_PRESSED_Y, sx + PAGE[0], PAGE_PRESSED_Y + PAGE[1]), fill=with_alpha(GOLD, 220),
               outline=with_alpha(CREAM, 255), width=1, radius=5)
    for j in range(len(BUTTON_LABELS)):
        sx = BUTTON_STEP * j
        c.rect((sx, BUTTON_HOVER_Y, sx + BUTTON[0], BUTTON_HOVER_Y + BUTTON[1]), fill=with_alpha(GOLD, 120),
               outline=with_alpha(GOLD, 255), width=1, radius=5)
        c.rect((sx, BUTTON_PRESSED_Y, sx + BUTTON[0], BUTTON_PRESSED_Y + BUTTON[1]), fill=with_alpha(GOLD, 220),
               outline=with_alpha(CREAM, 255), width=1, radius=5)
    picture.alpha_composite(c.take())
    for i, label in enumerate(PAGE_LABELS):
        sx = PAGE_STEP * i
        for y, ink in ((PAGE_HOVER_Y, CREAM), (PAGE_PRESSED_Y, INK)):
            text(picture, (sx + PAGE[0] // 2, y + PAGE[1] // 2), label, "gothic", 14, with_alpha(ink, 255))
    for j, label in enumerate(BUTTON_LABELS):
        sx = BUTTON_STEP * j
        for y, ink in ((BUTTON_HOVER_Y, CREAM), (BUTTON_PRESSED_Y, INK)):
            text(picture, (sx + BUTTON[0] // 2, y + BUTTON[1] // 2), label, "gothic", 14, with_alpha(ink, 255))
    return picture


RECIPES = [
    ("system.arc", "save_bg.bmp", background("save")),
    ("system.arc", "load_bg.bmp", background("load")),
    ("system.arc", "save_parts.bmp", parts),
    ("system.arc", "load_parts.bmp", parts),
]
