"""Recipes of the configuration screen: its background (the labels of every row and slider)
and its parts picture (each row's lit and pressed picture, the slider knob and the panel of
the text-speed preview). ROWS is also the source of text/sys/system3-1.lib.txt, whose rows
take their lit picture from the parts picture at their own place LIT_Y lower, and their
pressed picture PRESSED_Y lower.
"""

from PIL import Image

from .paint import CREAM, GOLD, INK, NAVY, Canvas, gradient, layer, text, with_alpha

SCREEN = (800, 600)
LIT_Y = 200
PRESSED_Y = 800
PARTS = (800, 1400)

# (number, label, x, y, w, h), in the table's order.
ROWS = [
    (1, "キー一覧", 40, 560, 130, 28),
    (2, "初期設定", 190, 560, 130, 28),
    (3, "戻る", 340, 560, 130, 28),
    (4, "タイトル", 490, 560, 130, 28),
    (5, "終了", 640, 560, 130, 28),
    (6, "ウィンドウ", 168, 80, 96, 20),
    (7, "フルスクリーン", 272, 80, 106, 20),
    (8, "通常", 168, 105, 96, 20),
    (9, "ワイド", 272, 105, 106, 20),
    (10, "動く", 168, 130, 96, 20),
    (11, "動かない", 272, 130, 106, 20),
    (12, "ゴシック", 168, 155, 96, 20),
    (13, "明朝", 272, 155, 106, 20),
    (14, "既読のみ", 168, 180, 96, 20),
    (15, "未読も", 272, 180, 106, 20),
    (16, "表示", 168, 205, 96, 20),
    (17, "隠す", 272, 205, 106, 20),
    (18, "動かす", 168, 230, 96, 20),
    (19, "動かさない", 272, 230, 106, 20),
    (20, "セーブ", 168, 280, 66, 20),
    (21, "ロード", 238, 280, 66, 20),
    (22, "Qセーブ", 308, 280, 70, 20),
    (23, "Qロード", 168, 305, 66, 20),
    (24, "上書き", 238, 305, 66, 20),
    (25, "選択肢", 308, 305, 70, 20),
    (26, "止める", 168, 255, 96, 20),
    (27, "止めない", 272, 255, 106, 20),
    (28, "全体", 440, 345, 72, 20),
    (29, "音楽", 520, 345, 72, 20),
    (30, "音声", 600, 345, 72, 20),
    (31, "効果音", 680, 345, 72, 20),
    (32, "この声を消す", 440, 500, 110, 20),
    (33, "ミルカ", 440, 400, 72, 20),
    (34, "シオリ", 520, 400, 72, 20),
    (35, "ノエル", 600, 400, 72, 20),
    (36, "四人目", 680, 400, 72, 20),
    (37, "五人目", 440, 430, 72, 20),
    (38, "六人目", 520, 430, 72, 20),
    (39, "七人目", 600, 430, 72, 20),
]

# The labels in front of the rows and the sliders: (text, x, y).
LABELS = [
    ("画面", 40, 90), ("全画面の解像度", 40, 115), ("画面効果", 40, 140), ("書体", 40, 165),
    ("スキップ", 40, 190), ("ボタン", 40, 215), ("カーソル", 40, 240), ("声の停止", 40, 265),
    ("確認", 40, 292), ("文字速度", 40, 346), ("自動速度", 40, 369), ("窓の濃さ", 40, 397),
    ("全体音量", 420, 247), ("音楽", 420, 271), ("音声", 420, 297), ("効果音", 420, 322),
    ("登場人物の声", 420, 385), ("この声の音量", 420, 537),
]
SLIDERS = [(168, 339, 210), (168, 362, 210), (168, 390, 210), (547, 240, 180), (547, 264, 180),
           (547, 290, 180), (547, 315, 180), (547, 530, 180)]


def table_text():
    """The layout table's source as text/sys/system3-1.lib.txt holds it."""
    lines = ["設定画面,39", "番号,項目,x,y,幅,高さ,通常x,通常y,オーバーx,オーバーy,押下x,押下y,無効x,無効y"]
    for n, label, x, y, w, h in ROWS:
        lit, pressed = y + LIT_Y, y + PRESSED_Y
        lines.append(f"{n},{label},{x},{y},{w},{h},{x},{lit},{x},{lit},{x},{pressed},{x},{lit}")
    return "\n".join(lines) + "\n"


def config_background(_):
    picture = gradient(SCREEN, [(0.0, with_alpha(NAVY, 255)), (1.0, (12, 14, 40, 255))])
    c = Canvas(SCREEN)
    for n, _label, x, y, w, h in ROWS:
        c.rect((x, y, x + w, y + h), fill=(255, 255, 255, 24), outline=(255, 255, 255, 70), width=1)
    for x, y, w in SLIDERS:
        c.rect((x, y + 5, x + w + 8, y + 9), fill=(255, 255, 255, 90))
    picture = layer(picture, c.take())
    text(picture, (400, 40), "設定", "gothic", 26, with_alpha(CREAM, 255), stroke=1,
         stroke_fill=with_alpha(INK, 255))
    for label, x, y in LABELS:
        text(picture, (x, y), label, "gothic", 14, with_alpha(CREAM, 255), anchor="lm")
    for _n, label, x, y, w, h in ROWS:
        text(picture, (x + w // 2, y + h // 2), label, "gothic", 13, (200, 200, 210, 255))
    return picture.convert("RGB")


def config_parts(_):
    picture = Image.new("RGBA", PARTS, (0, 0, 0, 0))
    c = Canvas(PARTS)
    # The knob, 8 x 14 at (560, 87), and the preview's panel, 344 x 53 at (0, 110).
    c.rect((560, 87, 568, 101), fill=with_alpha(GOLD, 255), outline=with_alpha(INK, 255), width=1)
    c.rect((0, 110, 344, 163), fill=(10, 10, 30, 255), outline=with_alpha(CREAM, 255), width=1, radius=6)
    for _n, _label, x, y, w, h in ROWS:
        c.rect((x, y + LIT_Y, x + w, y + LIT_Y + h), fill=with_alpha(GOLD, 110), outline=with_alpha(GOLD, 255),
               width=1)
        c.rect((x, y + PRESSED_Y, x + w, y + PRESSED_Y + h), fill=with_alpha(GOLD, 200),
               outline=with_alpha(CREAM, 255), width=1)
    picture.alpha_composite(c.take())
    for _n, label, x, y, w, h in ROWS:
        for dy, ink in ((LIT_Y, CREAM), (PRESSED_Y, INK)):
            text(picture, (x + w // 2, y + dy + h // 2), label, "gothic", 13, with_alpha(ink, 255))
    return picture


RECIPES = [
    ("system.arc", "config_bg.bmp", config_background),
    ("system.arc", "config_parts.bmp", config_parts),
]
