"""Recipes of every picture of the sample game: the archive that holds it, its file name
and the function that paints it. Names, sizes and the positions of the parts inside the
parts pictures are the ones the program's screens ask for; the layout tables in
text/sys/ point into these pictures, so a change of a position here goes with a change
there.

Pictures that the program blends by their alpha (parts, buttons, windows, figures) are
32-bit BMPs or RGBA PNGs; full-screen pictures shown as they are are 24-bit BMPs.
"""

import pathlib

from PIL import Image

from . import figures, scenery, ui
from .paint import (CREAM, GOLD, GREY, INDIGO, INK, LAVENDER, NAVY, ROSE, Canvas, gradient, mix, radial, soften, text,
                   with_alpha)

SCREEN = (800, 600)
# Title variants 1 to 4 (the title picks one at boot): the time of day of the picture and
# the heroine who stands in it and speaks the brand and title voices.
TITLE_VARIANTS = {1: ("dawn", "milka"), 2: ("day", "shiori"), 3: ("dusk", "noel"), 4: ("night", "ayame")}


def transparent(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def plate(picture, box, fill, border=None, radius=8, width=2):
    c = Canvas(picture.size)
    c.rect(box, fill=fill, outline=border, width=width if border else 0, radius=radius)
    picture.alpha_composite(c.take())


# ---- Opening, title and special menu ----

def brand_logo(_):
    picture = radial(SCREEN, (400, 280), 520, with_alpha(CREAM, 255), (232, 218, 192, 255))
    c = Canvas(SCREEN)
    c.ellipse((330, 140, 470, 280), fill=None, outline=with_alpha(NAVY, 255), width=3)
    # A crow in flight inside the ring.
    c.polygon([(352, 222), (380, 196), (400, 206), (420, 190), (452, 176), (430, 206), (404, 226), (388, 242),
               (372, 230)], fill=with_alpha(NAVY, 255))
    c.ellipse((410, 194, 424, 206), fill=with_alpha(NAVY, 255))
    c.line([(290, 330), (510, 330)], fill=with_alpha(GOLD, 255), width=2)
    picture.alpha_composite(c.take())
    text(picture, (400, 380), "MIRABE", "mincho", 64, with_alpha(NAVY, 255), spacing=14)
    text(picture, (400, 432), "ミラベ", "gothic", 20, (138, 127, 106, 255), spacing=8)
    return picture.convert("RGB")


WARNING_LINES = [
    "この物語はフィクションです。",
    "登場する人物・団体・名称などはすべて架空であり、",
    "実在のものとは関係ありません。",
]


def warning(_):
    picture = gradient(SCREEN, [(0.0, with_alpha(INK, 255)), (1.0, with_alpha(NAVY, 255))])
    c = Canvas(SCREEN)
    c.rect((60, 60, 740, 540), fill=None, outline=with_alpha(GOLD, 120), width=1)
    c.rect((68, 68, 732, 532), fill=None, outline=with_alpha(GOLD, 60), width=1)
    picture.alpha_composite(c.take())
    text(picture, (400, 200), "ご注意", "mincho", 30, with_alpha(GOLD, 255), spacing=10)
    for k, line in enumerate(WARNING_LINES):
        text(picture, (400, 280 + k * 44), line, "mincho", 22, with_alpha(CREAM, 255))
    text(picture, (400, 500), "Corvinwick －体験版－", "mincho", 16, (170, 170, 200, 255))
    return picture.convert("RGB")


def title_art(variant):
    time, heroine = TITLE_VARIANTS[variant]
    picture = scenery.landscape(time, crow_count=6, seed=variant, tower_x=170)
    girl = figures.scaled(figures.figure(heroine), 0.8)
    picture.alpha_composite(girl, (530, 600 - girl.size[1]))
    return picture


def title_picture(variant):
    return lambda _: title_art(variant).convert("RGB")


def special_picture(variant):
    def paint(_):
        picture = soften(title_art(variant), 6)
        picture = scenery.darken(picture, 0.45)
        c = Canvas(SCREEN)
        c.rect((24, 24, 776, 576), fill=None, outline=with_alpha(GOLD, 160), width=2)
        picture.alpha_composite(c.take())
        return picture.convert("RGB")
    return paint


def title_logo(_):
    # 520 x 161 at (136, 439); its top 40 rows stay clear, the fifth menu row reaches there.
    picture = transparent((520, 161))
    text(picture, (260, 92), "Corvinwick", "mincho", 72, with_alpha(CREAM, 255), stroke=2,
         stroke_fill=with_alpha(INK, 255), glow=((20, 20, 60), 6))
    text(picture, (260, 142), "コーヴィンウィック　体験版", "gothic", 18, with_alpha(GOLD, 255), stroke=1,
         stroke_fill=with_alpha(INK, 200))
    return picture


def special_logo(_):
    picture = transparent((208, 37))
    text(picture, (104, 19), "Special  おまけ", "mincho", 24, with_alpha(GOLD, 255), stroke=1,
         stroke_fill=with_alpha(INK, 255))
    return picture


# Menu rows: 250 x 36 each; normal looks at x 48, hover at x 298, pressed and disabled below
# them (rows * 36 further down). The layout tables system4.lib and system4-2.lib use these.
ROW_W, ROW_H = 250, 36
TITLE_LABELS = ["はじめから", "つづきから", "設定", "おまけ", "終了"]
SPECIAL_LABELS = ["CG鑑賞", "回想", "音楽鑑賞", "戻る"]


def menu_parts(labels, ornament_rows):
    def paint(_):
        count = len(labels)
        picture = transparent((48 + 2 * ROW_W, 2 * count * ROW_H))
        # The strip drawn beside the menu (48 x 200 from (0, 0)): one diamond per row.
        c = Canvas(picture.size)
        for row in ornament_rows:
            cy = 20 + 40 * row
            c.polygon([(24, cy - 8), (32, cy), (24, cy + 8), (16, cy)], fill=with_alpha(GOLD, 230))
        picture.alpha_composite(c.take())
        looks = [
            (48, 0, (20, 24, 48, 150), None, CREAM),  # normal
            (48 + ROW_W, 0, (60, 64, 120, 210), GOLD, GOLD),  # hover
            (48, count * ROW_H, (242, 198, 109, 230), None, INK),  # pressed
            (48 + ROW_W, count * ROW_H, (20, 24, 48, 90), None, GREY),  # disabled
        ]
        for k, label in enumerate(labels):
            for x, y, fill, border, ink in looks:
                top = y + k * ROW_H
                plate(picture, (x + 2, top + 2, x + ROW_W - 2, top + ROW_H - 2), fill, border, radius=10)
                text(picture, (x + ROW_W // 2, top + ROW_H // 2), label, "mincho", 22, with_alpha(ink, 255))
        return picture
    return paint


# ---- Yes/no dialog and key list ----

def dialog_base(_):
    picture = transparent((352, 180))
    plate(picture, (2, 2, 350, 178), (24, 28, 56, 235), with_alpha(GOLD, 255), radius=14)
    for y, label in ((104, "はい"), (136, "いいえ")):
        plate(picture, (99, y, 251, y + 24), (255, 255, 255, 28), None, radius=8)
        text(picture, (175, y + 12), label, "gothic", 18, with_alpha(CREAM, 255))
    return picture


def dialog_buttons(_):
    picture = transparent((152, 48))
    for y, label in ((0, "はい"), (24, "いいえ")):
        plate(picture, (0, y, 152, y + 24), with_alpha(GOLD, 240), None, radius=8)
        text(picture, (76, y + 12), label, "gothic", 18, with_alpha(INK, 255))
    return picture


# Question cells of 224 x 48, by their position in the picture.
QUESTIONS = {
    (0, 0): "よろしいですか？",
    (224, 0): "ゲームを終了しますか？",
    (0, 48): "設定を初期化しますか？",
    (224, 48): "セーブしますか？",
    (0, 96): "ロードしますか？",
    (224, 96): "クイックセーブしますか？",
    (0, 144): "クイックロードしますか？",
    (224, 144): "上書きしますか？",
    (0, 192): "前の選択肢に戻りますか？",
}


def dialog_questions(_):
    picture = transparent((448, 240))
    for (x, y), words in QUESTIONS.items():
        text(picture, (x + 112, y + 24), words, "gothic", 18, with_alpha(CREAM, 255))
    return picture


def read_key_table(sample):
    """The (input, command) rows of the key table's source, in slot order."""
    source = pathlib.Path(sample) / "text" / "sys" / "system2.lib.txt"
    rows = []
    for line in source.read_text(encoding="utf-8").splitlines()[1:]:
        label, _, command = line.partition(",")
        rows.append((label, command))
    return rows


def key_list(context):
    picture = gradient(SCREEN, [(0.0, with_alpha(INK, 255)), (1.0, with_alpha(NAVY, 255))])
    text(picture, (400, 50), "キー操作一覧", "mincho", 28, with_alpha(GOLD, 255), spacing=6)
    rows = [(label, command) for label, command in read_key_table(context["sample"]) if command]
    half = (len(rows) + 1) // 2
    for k, (label, command) in enumerate(rows):
        column, row = divmod(k, half)
        x = 60 + column * 360
        y = 100 + row * 26
        text(picture, (x, y), label, "gothic", 16, with_alpha(LAVENDER, 255), anchor="lm")
        text(picture, (x + 150, y), command, "gothic", 16, with_alpha(CREAM, 255), anchor="lm")
    text(picture, (400, 570), "Esc または F1 で閉じる", "gothic", 16, (170, 170, 200, 255))
    return picture


# ---- Game screen parts ----

def choice_parts(tone):
    def paint(_):
        picture = transparent((480, 86))
        plate(picture, (2, 2, 478, 41), with_alpha(mix(INK, tone, 0.2), 190), with_alpha(tone, 140), radius=12)
        plate(picture, (2, 45, 478, 84), with_alpha(mix(INDIGO, tone, 0.3), 230), with_alpha(GOLD, 255), radius=12)
        return picture
    return paint


def message_window(_):
    # 800 x 160 at (0, 440); the name plate is drawn over the tab at (140, 462).
    picture = gradient((800, 160), [(0.0, (16, 20, 44, 190)), (1.0, (16, 20, 44, 235))])
    c = Canvas((800, 160))
    c.line([(40, 3), (760, 3)], fill=with_alpha(GOLD, 200), width=2)
    c.rect((128, 20, 440, 66), fill=(255, 255, 255, 22), radius=10)
    picture.alpha_composite(c.take())
    return picture


# System buttons: 44 x 20 cells, one column per button, states 0 to 3 in rows 0 to 3 and the
# hover overlay in row 4; the bar behind them at (0, 100). system1.lib and system1-2.lib
# address this picture.
SYSTEM_BUTTONS = ["Q.SAVE", "Q.LOAD", "SAVE", "LOAD", "CONFIG", "LOG", "AUTO", "SKIP", "BACK", "HIDE", "MENU"]
BUTTON_W, BUTTON_H = 44, 20
BAR_W, BAR_H = 516, 24


def system_buttons(_):
    picture = transparent((BAR_W, 5 * BUTTON_H + BAR_H))
    states = [
        ((255, 255, 255, 30), CREAM),
        ((255, 255, 255, 80), GOLD),
        (with_alpha(GOLD, 230), INK),
        ((255, 255, 255, 12), (120, 120, 140)),
    ]
    for k, label in enumerate(SYSTEM_BUTTONS):
        x = k * BUTTON_W
        for row, (fill, ink) in enumerate(states):
            y = row * BUTTON_H
            plate(picture, (x + 1, y + 1, x + BUTTON_W - 1, y + BUTTON_H - 1), fill, None, radius=5)
            text(picture, (x + BUTTON_W // 2, y + BUTTON_H // 2), label, "gothic", 10, with_alpha(ink, 255))
        plate(picture, (x + 1, 4 * BUTTON_H + 1, x + BUTTON_W - 1, 5 * BUTTON_H - 1), (0, 0, 0, 0),
              with_alpha(GOLD, 255), radius=5, width=1)
    plate(picture, (0, 5 * BUTTON_H, BAR_W, 5 * BUTTON_H + BAR_H), (10, 12, 30, 150), None, radius=8)
    return picture


def rightclick_base(_):
    picture = Image.new("RGBA", SCREEN, (10, 12, 30, 150))
    c = Canvas(SCREEN)
    c.rect((0, 515, 800, 595), fill=(10, 12, 30, 120))
    c.line([(0, 516), (800, 516)], fill=with_alpha(GOLD, 200), width=1)
    picture.alpha_composite(c.take())
    return picture


# The six buttons of the right-click menu side by side, 50 rows high: normal at y 0, hovered
# at y 50. The last one starts at x 755 on screen, so only its first 45 columns show.
RIGHTCLICK_BUTTONS = [(0, 56, "セーブ"), (56, 64, "ロード"), (120, 80, "設定"), (200, 80, "タイトル"),
                      (280, 80, "閉じる"), (360, 112, "終了")]


def rightclick_parts(_):
    picture = transparent((472, 100))
    c = Canvas(picture.size)
    for x, w, label in RIGHTCLICK_BUTTONS:
        visible = min(w, 45) if x == 360 else w
        for y, ink in ((0, CREAM), (50, GOLD)):
            text(picture, (x + visible // 2, y + 25), label, "gothic", 18 if visible >= 56 else 16,
                 with_alpha(ink, 255), stroke=1, stroke_fill=with_alpha(INK, 255))
        c.line([(x + 6, 88), (x + visible - 6, 88)], fill=with_alpha(GOLD, 255), width=2)
    picture.alpha_composite(c.take())
    return picture


# ---- Effects ----

ICONS = {"icon_heart.bmp": "heart", "icon_note.bmp": "note", "icon_star.bmp": "star", "icon_drop.bmp": "drop"}


def icon(kind):
    def paint(_):
        c = Canvas((20, 20), scale=4)
        if kind == "heart":
            c.ellipse((2, 3, 11, 12), fill=with_alpha(ROSE, 255))
            c.ellipse((9, 3, 18, 12), fill=with_alpha(ROSE, 255))
            c.polygon([(2.5, 9), (10, 18), (17.5, 9)], fill=with_alpha(ROSE, 255))
        elif kind == "note":
            c.ellipse((3, 12, 10, 18), fill=with_alpha(LAVENDER, 255))
            c.rect((8, 2, 10, 15), fill=with_alpha(LAVENDER, 255))
            c.polygon([(10, 2), (17, 5), (17, 8), (10, 5)], fill=with_alpha(LAVENDER, 255))
        elif kind == "star":
            c.polygon([(10, 1), (12.5, 7.5), (19, 7.5), (13.5, 11.5), (15.5, 18), (10, 14), (4.5, 18), (6.5, 11.5),
                       (1, 7.5), (7.5, 7.5)], fill=with_alpha(GOLD, 255))
        else:
            c.polygon([(10, 2), (15, 11), (5, 11)], fill=(120, 180, 230, 255))
            c.ellipse((5, 7, 15, 17), fill=(120, 180, 230, 255))
        return c.take()
    return paint


def snowflake(size):
    def paint(_):
        picture = radial((size, size), (size / 2, size / 2), size / 2, (255, 255, 255, 255), (255, 255, 255, 0))
        return picture
    return paint


# ---- Story pictures ----

def background(painter):
    return lambda _: painter()


def black(_):
    return Image.new("RGB", SCREEN, (0, 0, 0))


def standing(heroine, expression):
    return lambda _: figures.figure(heroine, expression)


def event_picture(backdrop, heroine, expression, factor, x, light):
    """An event picture: the heroine close up over a backdrop, with a wash of light."""
    def paint(_):
        picture = backdrop().convert("RGBA")
        girl = figures.scaled(figures.figure(heroine, expression), factor)
        picture.alpha_composite(girl, (x, 600 - girl.size[1]))
        picture.alpha_composite(radial(SCREEN, light[0], light[1], light[2], with_alpha(light[2], 0)))
        frame = Canvas(SCREEN)
        frame.rect((0, 0, 800, 600), fill=None, outline=(0, 0, 0, 90), width=10)
        picture.alpha_composite(soften(frame.take(), 8))
        return picture.convert("RGB")
    return paint


def event_cover(_):
    # For the save thumbnails: a shape over the heroine of ev02.png (the game fills it white).
    c = Canvas(SCREEN)
    c.ellipse((330, 40, 770, 600), fill=(255, 255, 255, 255))
    return c.take()


RECIPES = [
    ("system.arc", "brandrogo.bmp", brand_logo),
    ("system.arc", "warning.bmp", warning),
    ("system.arc", "title_rogo.bmp", title_logo),
    ("system.arc", "title_parts.bmp", menu_parts(TITLE_LABELS, range(5))),
    ("system.arc", "specal_rogo.bmp", special_logo),
    ("system.arc", "specal_parts.bmp", menu_parts(SPECIAL_LABELS, range(1, 5))),
    ("system.arc", "dia_parts1.bmp", dialog_base),
    ("system.arc", "dia_parts2.bmp", dialog_buttons),
    ("system.arc", "dia_parts3.bmp", dialog_questions),
    ("system.arc", "config_s_cut.bmp", key_list),
    ("system.arc", "choices_parts.bmp", choice_parts(LAVENDER)),
    ("system.arc", "h_choices_parts.bmp", choice_parts(ROSE)),
    ("system.arc", "adv_win.bmp", message_window),
    ("system.arc", "sysbtn_parts.bmp", system_buttons),
    ("system.arc", "menu_base.bmp", rightclick_base),
    ("system.arc", "menu_parts.bmp", rightclick_parts),
]
RECIPES += [("system.arc", f"title_{n}.bmp", title_picture(n)) for n in TITLE_VARIANTS]
RECIPES += [("system.arc", f"specal_{n}.bmp", special_picture(n)) for n in TITLE_VARIANTS]
RECIPES += [("effect.arc", name, icon(kind)) for name, kind in ICONS.items()]
RECIPES += [("effect.arc", name, snowflake(size)) for name, size in (("雪.bmp", 8), ("雪2.bmp", 12), ("雪3.bmp", 16))]
RECIPES += [
    ("bg.arc", "bg_black.png", black),
    ("bg.arc", "bg_street.png", background(scenery.street_day)),
    ("bg.arc", "bg_library.png", background(scenery.library)),
    ("bg.arc", "bg_rooftop.png", background(scenery.rooftop_dusk)),
    ("bg.arc", "bg_hill_night.png", background(scenery.hill_night)),
]
RECIPES += [("std.arc", f"std_{name}_0{k}.png", standing(name, expression))
            for name in figures.HEROINES for k, expression in ((1, "normal"), (2, "smile"))]
RECIPES += [
    ("ev1.arc", "ev01.png", event_picture(scenery.hill_night, "milka", "smile", 1.25, 180,
                                          ((400, 200), 420, (255, 230, 180, 70)))),
    ("ev1.arc", "ev03.png", event_picture(scenery.library, "shiori", "smile", 1.25, 60,
                                          ((400, 160), 380, (255, 240, 200, 90)))),
    ("ev2.arc", "ev02.png", event_picture(scenery.rooftop_dusk, "noel", "normal", 1.3, 340,
                                          ((560, 420), 400, (255, 190, 120, 80)))),
    ("ev2.arc", "ev02_hl.png", event_cover),
]

# ---- Rule, mask and pattern pictures of the transitions (rules.py) ----
from . import rules  # noqa: E402  (kept in a block of its own at the end)

RECIPES += rules.RECIPES

# ---- The panic cover (and whatever else the bar, the menu and the cover need) ----
RECIPES += ui.RECIPES


# ---- The tarot draw: its table, the card back, the cards' faces and name pictures ----
from . import tarot  # noqa: E402  (kept in a block of its own at the end)

RECIPES += tarot.RECIPES


# ---- The backlog screen: its frame over the scene and its parts picture (backlog.py) ----
from . import backlog  # noqa: E402  (kept in a block of its own at the end)

RECIPES += backlog.RECIPES

# ---- The scene objects' own pictures: the blinking eyes, the crow's wing beat, the wide sky ----
from . import objects  # noqa: E402  (kept in a block of its own at the end)

RECIPES += objects.RECIPES


# ---- The key picture that heads each disguised movie of the movie folder (movie/movie.py) ----
from ..movie.movie import KEY_ARCHIVE, KEY_NAME  # noqa: E402  (kept in a block of its own at the end)


def key_picture(_):
    """A small brass key on indigo: what a disguised movie shows when opened as a picture."""
    picture = gradient((64, 48), [(0.0, INDIGO), (1.0, NAVY)]).convert("RGBA")
    c = Canvas((64, 48))
    c.ellipse((8, 14, 28, 34), fill=None, outline=with_alpha(GOLD, 255), width=4)
    c.rect((27, 22, 56, 26), fill=with_alpha(GOLD, 255))
    c.rect((46, 26, 50, 33), fill=with_alpha(GOLD, 255))
    c.rect((52, 26, 56, 31), fill=with_alpha(GOLD, 255))
    picture.alpha_composite(c.take())
    return picture.convert("RGB")


RECIPES += [(KEY_ARCHIVE, KEY_NAME, key_picture)]

# ---- The configuration screen: its background and its parts picture (config.py) ----
from . import config  # noqa: E402  (kept in a block of its own at the end)

RECIPES += config.RECIPES

# ---- The save/load screen: a background for each mode and the parts picture (saveload.py) ----
from . import saveload  # noqa: E402  (kept in a block of its own at the end)

RECIPES += saveload.RECIPES

# ---- The story's places, the map choice, the book and note windows, faces, blush, leaves, snowflakes (story.py) ----
from . import story  # noqa: E402  (kept in a block of its own at the end)

RECIPES = [recipe for recipe in RECIPES if recipe[1] not in story.REPLACED] + story.RECIPES

# ---- The timed choice: its bar and buttons (zap.py) ----
from . import zap  # noqa: E402  (kept in a block of its own at the end)

RECIPES += zap.RECIPES
