"""Recipes of the tarot draw's pictures: the table it is dealt on, the card back, the small
face and the large picture of every card the sample's draw offers, and each card's name
picture. Places and fixed positions are the screen's own: cards of 110 x 160 fit between
the six places, the large picture (260 x 390 at 12, 172) stays left of the nearest place
and the name picture (400 x 40 at 200, 0) above the highest one.

The back's value 99 also names the faces of entries that hold no card.
"""

from PIL import Image

from .paint import CREAM, GOLD, INDIGO, INK, LAVENDER, NAVY, ROSE, Canvas, gradient, radial, text, with_alpha

SCREEN = (800, 600)
CARD = (110, 160)
LARGE = (260, 390)
NAME = (400, 40)
BACK_VALUE = 99
# The cards of the sample's draw: value, name and the colour of its face.
CARDS = {
    1: ("魔術師", ROSE),
    3: ("女帝", GOLD),
    7: ("戦車", LAVENDER),
    12: ("吊された男", (142, 190, 226)),
    17: ("星", (236, 150, 98)),
    21: ("世界", (92, 140, 110)),
}


def name_file(value):
    return f"tarot_n{value:02d}.bmp"


def table(_):
    picture = radial(SCREEN, (480, 300), 560, with_alpha(INDIGO, 255), with_alpha(INK, 255))
    c = Canvas(SCREEN)
    c.ellipse((270, 20, 780, 590), fill=None, outline=with_alpha(GOLD, 90), width=2)
    c.ellipse((300, 50, 750, 560), fill=None, outline=with_alpha(GOLD, 50), width=1)
    picture.alpha_composite(c.take())
    text(picture, (140, 110), "カードを一枚お選びください", "mincho", 18, with_alpha(CREAM, 255))
    return picture.convert("RGB")


def card_frame(size, fill, border):
    picture = Image.new("RGBA", size, (0, 0, 0, 0))
    w, h = size
    c = Canvas(size)
    c.rect((1, 1, w - 1, h - 1), fill=with_alpha(fill, 255), outline=with_alpha(border, 255), width=3, radius=8)
    c.rect((9, 9, w - 9, h - 9), fill=None, outline=with_alpha(border, 160), width=1, radius=4)
    picture.alpha_composite(c.take())
    return picture


def back(size):
    def paint(_):
        picture = card_frame(size, NAVY, GOLD)
        w, h = size
        c = Canvas(size)
        c.ellipse((w * 0.25, h / 2 - w * 0.25, w * 0.75, h / 2 + w * 0.25), fill=None,
                  outline=with_alpha(GOLD, 220), width=2)
        c.polygon([(w / 2, h / 2 - w * 0.2), (w / 2 + w * 0.12, h / 2), (w / 2, h / 2 + w * 0.2),
                   (w / 2 - w * 0.12, h / 2)], fill=with_alpha(GOLD, 200))
        picture.alpha_composite(c.take())
        return picture
    return paint


def face(value, size, size_of_text):
    def paint(_):
        name, colour = CARDS[value]
        picture = card_frame(size, CREAM, colour)
        w, h = size
        inner = gradient((w - 24, h - 60), [(0.0, with_alpha(colour, 255)), (1.0, with_alpha(INK, 255))])
        picture.alpha_composite(inner, (12, 30))
        text(picture, (w // 2, 16), f"{value:d}", "mincho", size_of_text, with_alpha(INK, 255))
        text(picture, (w // 2, h - 16), name, "mincho", size_of_text, with_alpha(INK, 255))
        return picture
    return paint


def name_picture(value):
    def paint(_):
        name, colour = CARDS[value]
        picture = Image.new("RGBA", NAME, (0, 0, 0, 0))
        c = Canvas(NAME)
        c.rect((0, 0, NAME[0], NAME[1]), fill=with_alpha(INK, 180), outline=with_alpha(colour, 255), width=2,
               radius=6)
        picture.alpha_composite(c.take())
        text(picture, (NAME[0] // 2, NAME[1] // 2), f"{value:02d}　{name}", "mincho", 22, with_alpha(CREAM, 255))
        return picture
    return paint


RECIPES = [
    ("system.arc", "sys_trtbg.bmp", table),
    ("system.arc", f"tarot_r{BACK_VALUE:02d}.bmp", back(CARD)),
    ("system.arc", f"tarot_s{BACK_VALUE:02d}.bmp", back(LARGE)),
]
for _value in CARDS:
    RECIPES += [
        ("system.arc", f"tarot_r{_value:02d}.bmp", face(_value, CARD, 12)),
        ("system.arc", f"tarot_s{_value:02d}.bmp", face(_value, LARGE, 20)),
        ("system.arc", name_file(_value), name_picture(_value)),
    ]
