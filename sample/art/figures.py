"""The four heroines as bust-up figures built from soft shapes: hair, face, eyes and outfit
in each one's colours, with a normal and a smiling expression. A figure is 360 x 560,
transparent around her, standing on the bottom edge (the script places her with 左, 中, 右).
"""

from PIL import Image

from .paint import Canvas, mix, with_alpha

FIGURE_SIZE = (360, 560)
SKIN = (252, 226, 210)
SKIN_SHADE = (236, 196, 182)
WHITE = (255, 255, 255)

# Per heroine: hair colour and style, eye colour, outfit colour, ribbon colour, glasses.
HEROINES = {
    "milka": dict(hair=(186, 102, 64), style="bob", eyes=(200, 130, 40), outfit=(44, 52, 96), ribbon=(214, 60, 70),
                  glasses=False),
    "shiori": dict(hair=(36, 40, 70), style="long", eyes=(120, 90, 170), outfit=(214, 196, 160), ribbon=(90, 70, 140),
                   glasses=True),
    "noel": dict(hair=(206, 202, 228), style="twin", eyes=(70, 160, 170), outfit=(52, 48, 70), ribbon=(110, 190, 200),
                 glasses=False),
    "ayame": dict(hair=(72, 48, 92), style="ponytail", eyes=(150, 80, 170), outfit=(44, 52, 96),
                  ribbon=(70, 150, 100), glasses=False),
}


def _back_hair(c, style, hair):
    h = with_alpha(hair, 255)
    if style == "long":
        c.ellipse((94, 78, 266, 300), fill=h)
        c.rect((98, 190, 262, 480), fill=h, radius=40)
    elif style == "twin":
        c.ellipse((98, 82, 262, 300), fill=h)
        c.ellipse((62, 230, 128, 480), fill=h)
        c.ellipse((232, 230, 298, 480), fill=h)
    elif style == "ponytail":
        c.ellipse((100, 82, 260, 296), fill=h)
        c.polygon([(228, 110), (300, 150), (318, 330), (290, 430), (262, 300), (236, 190)], fill=h)
    else:
        c.ellipse((96, 84, 264, 304), fill=h)


def _body(c, outfit, ribbon):
    o = with_alpha(outfit, 255)
    c.rect((164, 260, 196, 316), fill=with_alpha(SKIN_SHADE, 255))
    c.polygon([(52, 560), (66, 390), (124, 318), (236, 318), (294, 390), (308, 560)], fill=o)
    # Collar and the opening of the blazer.
    c.polygon([(140, 316), (180, 380), (220, 316), (200, 310), (180, 340), (160, 310)], fill=with_alpha(WHITE, 255))
    c.polygon([(150, 560), (180, 380), (210, 560)], fill=with_alpha(mix(outfit, (0, 0, 0), 0.25), 255))
    r = with_alpha(ribbon, 255)
    c.polygon([(180, 352), (150, 336), (152, 372)], fill=r)
    c.polygon([(180, 352), (210, 336), (208, 372)], fill=r)
    c.ellipse((172, 344, 188, 360), fill=with_alpha(mix(ribbon, (0, 0, 0), 0.2), 255))
    # A fold of light along each shoulder.
    c.line([(84, 390), (124, 330)], fill=(255, 255, 255, 40), width=6)
    c.line([(276, 390), (236, 330)], fill=(255, 255, 255, 40), width=6)


def _face(c, hair, eyes, expression, glasses):
    c.ellipse((112, 104, 248, 280), fill=with_alpha(SKIN, 255))
    h = with_alpha(hair, 255)
    # Bangs: a band over the forehead with a jagged lower edge.
    fringe = [(108, 190), (110, 120), (150, 86), (210, 86), (250, 120), (252, 190)]
    edge = []
    for k in range(9):
        x = 248 - k * 17.5
        edge.append((x, 178 if k % 2 == 0 else 150))
    c.polygon(fringe + edge, fill=h)
    c.polygon([(108, 150), (122, 150), (120, 262), (106, 250)], fill=h)
    c.polygon([(252, 150), (238, 150), (240, 262), (254, 250)], fill=h)
    # A shine on the hair.
    c.arc((140, 104, 220, 170), 215, 325, fill=(255, 255, 255, 60), width=4)
    iris = with_alpha(eyes, 255)
    dark = with_alpha(mix(eyes, (0, 0, 0), 0.6), 255)
    lash = (40, 30, 36, 255)
    for cx in (152, 208):
        if expression == "smile":
            c.arc((cx - 14, 196, cx + 14, 222), 200, 340, fill=lash, width=4)
        else:
            c.ellipse((cx - 12, 192, cx + 12, 224), fill=with_alpha(WHITE, 255))
            c.ellipse((cx - 10, 194, cx + 10, 224), fill=iris)
            c.ellipse((cx - 5, 202, cx + 5, 218), fill=dark)
            c.ellipse((cx - 7, 198, cx - 1, 204), fill=with_alpha(WHITE, 255))
            c.arc((cx - 15, 188, cx + 15, 214), 195, 345, fill=lash, width=4)
        brow = with_alpha(mix(hair, (0, 0, 0), 0.3), 255)
        c.line([(cx - 11, 180), (cx + 11, 178)], fill=brow, width=3)
    # Blush and mouth.
    c.ellipse((130, 230, 160, 244), fill=(250, 150, 160, 70))
    c.ellipse((200, 230, 230, 244), fill=(250, 150, 160, 70))
    if expression == "smile":
        c.chord((166, 236, 194, 262), 0, 180, fill=(190, 80, 90, 255))
    else:
        c.arc((170, 240, 190, 254), 20, 160, fill=(170, 80, 90, 255), width=2)
    if glasses:
        frame = (70, 60, 80, 255)
        c.rect((134, 190, 170, 226), fill=None, outline=frame, width=2, radius=8)
        c.rect((190, 190, 226, 226), fill=None, outline=frame, width=2, radius=8)
        c.line([(170, 204), (190, 204)], fill=frame, width=2)


def figure(name, expression="normal"):
    """The heroine's bust-up, RGBA."""
    h = HEROINES[name]
    c = Canvas(FIGURE_SIZE)
    _back_hair(c, h["style"], h["hair"])
    _body(c, h["outfit"], h["ribbon"])
    _face(c, h["hair"], h["eyes"], expression, h["glasses"])
    return c.take()


def scaled(picture, factor):
    w, h = picture.size
    return picture.resize((int(w * factor), int(h * factor)), Image.Resampling.LANCZOS)
