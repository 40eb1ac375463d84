"""What the scene objects show besides plain pictures: Milka standing with blinking eyes, a
crow flapping across the sky as a frame animation, and a sky wider than the screen that
scrolls round and round.

- std_milka_03.bmp: Milka as in std_milka_01.png, written as a 24-bit BMP whose opacity
  follows the pixel rows as a plane of its own (the header's first reserved word is 1), the
  other form of picture with alpha the picture reader takes.
- eye_milka.png and eye_milka.ani: the sprite sheet of her eyes (open, half shut, shut, half
  shut, side by side) and the animation definition that plays it. The sheet's frames are
  cut from her face at EYE_AT, so the open frame drawn there leaves the picture as it is;
  the script loads the eyes with <ImageLoadEye n,eye_milka.ani,132,184>.
- crow_fly.csv (text/dat/) lists crow_fly_1.png to crow_fly_3.png, the wing beat.
- bg_sky_wide.png: 1600 x 600, its left and right edges meet, so that it wraps round
  without a seam when it scrolls sideways.
"""

import io
import random
import struct

from PIL import Image

from . import figures
from .paint import CREAM, SKY, Canvas, gradient, mix, with_alpha

HEROINE = "milka"
CHARACTER = "std_milka_03.bmp"
EYE_SHEET = "eye_milka.png"
EYE_DEFINITION = "eye_milka.ani"
# The eye patch on the figure: its top-left corner (the eye offset of the script command)
# and its size; it holds both eyes and lies on skin, below the brows and above the blush.
EYE_AT = (132, 184)
EYE_SIZE = (96, 44)
# The frames of a blink: the sheet's frame, its pose and how many draws it stays (30 draws
# are a second): open for three seconds, a blink of seven draws.
BLINK = [("open", 90), ("half", 2), ("shut", 3), ("half", 2)]
POSES = ["open", "half", "shut"]

LASH = (40, 30, 36, 255)


def character(_):
    return figures.figure(HEROINE)


def eye_pose(pose):
    """The eye patch of the figure in one pose, RGBA, opaque."""
    picture = figures.figure(HEROINE)
    if pose != "open":
        # The skin is laid on in hard-edged blocks (the patch is plain skin around the eyes),
        # so that no soft edge of a cover shows; only the lashes are drawn smooth.
        skin = with_alpha(figures.SKIN, 255)
        c = Canvas(picture.size)
        for cx in (152, 208):
            if pose == "half":
                # The upper lid comes down to the middle of the iris.
                picture.paste(skin, (cx - 17, 186, cx + 18, 208))
                c.arc((cx - 15, 196, cx + 15, 220), 190, 350, fill=LASH, width=4)
            else:
                picture.paste(skin, (cx - 18, 186, cx + 19, 228))
                c.arc((cx - 14, 198, cx + 14, 218), 20, 160, fill=LASH, width=3)
        picture.alpha_composite(c.take())
    x, y = EYE_AT
    return picture.crop((x, y, x + EYE_SIZE[0], y + EYE_SIZE[1]))


def eye_sheet(_):
    sheet = Image.new("RGBA", (EYE_SIZE[0] * len(POSES), EYE_SIZE[1]), (0, 0, 0, 0))
    for k, pose in enumerate(POSES):
        sheet.paste(eye_pose(pose), (k * EYE_SIZE[0], 0))
    return sheet


def crow_frame(beat):
    """One picture of the wing beat: 160 x 100, the crow in the middle, wings up (0), level
    (1) or down (2)."""
    def paint(_):
        c = Canvas((160, 100))
        body = (24, 22, 34, 255)
        tip = [(-44, -36), (-50, 0), (-40, 30)][beat]
        for side in (-1, 1):
            c.polygon([(80 + side * 8, 46), (80 - side * tip[0], 50 + tip[1]), (80 - side * (tip[0] + 10), 56 + tip[1]),
                       (80 + side * 14, 58)], fill=body)
        c.ellipse((64, 40, 96, 64), fill=body)
        c.ellipse((90, 38, 106, 52), fill=body)
        c.polygon([(104, 44), (114, 46), (104, 49)], fill=(70, 62, 52, 255))
        c.polygon([(66, 52), (50, 50), (52, 60)], fill=body)
        return c.take()
    return paint


WIDE = (1600, 600)


def wide_sky(_):
    """Clouds that wrap round: each is drawn a second time one width to the left or right,
    on a layer a cloud wider than the picture on both sides, and the middle is kept."""
    margin = 200
    size = (WIDE[0] + 2 * margin, WIDE[1])
    picture = gradient(WIDE, [(0.0, with_alpha(mix(SKY, (40, 80, 160), 0.5), 255)), (0.7, with_alpha(SKY, 255)),
                              (1.0, with_alpha(mix(SKY, CREAM, 0.6), 255))])
    layer = Canvas(size)
    rng = random.Random(20)
    for _ in range(14):
        x, y = rng.uniform(0, WIDE[0]), rng.uniform(60, 380)
        w = rng.uniform(80, 180)
        puffs = [(rng.uniform(-w, w), rng.uniform(-w * 0.18, w * 0.12), rng.uniform(w * 0.3, w * 0.55))
                 for _ in range(6)]
        for shift in (-WIDE[0], 0, WIDE[0]):
            for dx, dy, r in puffs:
                cx = x + dx + shift + margin
                if -r < cx < size[0] + r:
                    c = (cx - r, y + dy - r * 0.6, cx + r, y + dy + r * 0.6)
                    layer.ellipse(c, fill=(255, 255, 255, 200))
    clouds = layer.take().crop((margin, 0, margin + WIDE[0], WIDE[1]))
    picture.alpha_composite(clouds)
    return picture.convert("RGB")


RECIPES = [
    ("std.arc", EYE_SHEET, eye_sheet),
    ("effect.arc", "crow_fly_1.png", crow_frame(0)),
    ("effect.arc", "crow_fly_2.png", crow_frame(1)),
    ("effect.arc", "crow_fly_3.png", crow_frame(2)),
    ("bg.arc", "bg_sky_wide.png", wide_sky),
]


# ---- Files that are not painted pictures ----

def bmp_with_plane(picture):
    """A 24-bit BMP (blue, green, red, rows bottom-up, each padded to 4 bytes) followed by the
    opacity as a plane of width bytes per row, also bottom-up, without padding; the first
    reserved word of the file header says that the plane is there. Fields little-endian, one
    by one."""
    width, height = picture.size
    rgb = picture.convert("RGB").tobytes("raw", "BGR")
    alpha = picture.getchannel("A").tobytes()
    stride = (width * 3 + 3) & ~3
    pad = b"\0" * (stride - width * 3)
    pixels = io.BytesIO()
    for y in range(height - 1, -1, -1):
        pixels.write(rgb[y * width * 3:(y + 1) * width * 3])
        pixels.write(pad)
    for y in range(height - 1, -1, -1):
        pixels.write(alpha[y * width:(y + 1) * width])
    data = pixels.getvalue()
    out = io.BytesIO()
    out.write(b"BM")
    out.write(struct.pack("<I", 14 + 40 + len(data)))  # file size
    out.write(struct.pack("<H", 1))  # reserved 1: a plane follows the pixel rows
    out.write(struct.pack("<H", 0))  # reserved 2
    out.write(struct.pack("<I", 14 + 40))  # offset of the pixels
    out.write(struct.pack("<I", 40))  # info header size
    out.write(struct.pack("<i", width))
    out.write(struct.pack("<i", height))  # positive: bottom-up rows
    out.write(struct.pack("<H", 1))  # planes
    out.write(struct.pack("<H", 24))
    out.write(struct.pack("<I", 0))  # BI_RGB
    out.write(struct.pack("<I", stride * height))
    out.write(struct.pack("<i", 2835))  # 72 dots per inch
    out.write(struct.pack("<i", 2835))
    out.write(struct.pack("<I", 0))  # colours used
    out.write(struct.pack("<I", 0))  # important colours
    return out.getvalue() + data


# The sprite animation definition: 40 frames of 28 bytes, then the loop count, the sheet's
# name and the blit mode; 1392 bytes.
DEFINITION_SIZE = 1392
FRAME_COUNT = 40
NAME_SIZE = 260


def animation_definition(frames, sheet, loop_count=0, blit_mode=0):
    """frames: (source x, source y, width, height, draws) each; a frame is shown for its
    stored duration + 1 draws. The frames past the list have width 0 and are skipped."""
    if len(frames) > FRAME_COUNT:
        raise ValueError(f"{len(frames)} frames: a definition holds {FRAME_COUNT}")
    name = sheet.encode("cp932")
    if len(name) >= NAME_SIZE:
        raise ValueError(f"{sheet}: the sheet's name must fit {NAME_SIZE - 1} bytes")
    out = io.BytesIO()
    for k in range(FRAME_COUNT):
        x, y, w, h, draws = frames[k] if k < len(frames) else (0, 0, 0, 0, 1)
        if draws < 1:
            raise ValueError(f"frame {k} is shown for {draws} draws")
        out.write(struct.pack("<i", x))
        out.write(struct.pack("<i", y))
        out.write(struct.pack("<i", w))
        out.write(struct.pack("<i", h))
        out.write(struct.pack("<i", 0))  # not read
        out.write(struct.pack("<i", 0))  # not read
        out.write(struct.pack("<i", draws - 1))  # duration
    out.write(struct.pack("<i", 0))  # 1120: not read
    out.write(struct.pack("<i", loop_count))  # 1124: 0 = endless
    out.write(b"\0")  # 1128: not read
    out.write(name.ljust(NAME_SIZE, b"\0"))  # 1129: the sheet, zero-terminated
    out.write(struct.pack("<B", blit_mode))  # 1389: 1 screen blend, else per-pixel alpha
    out.write(b"\0\0")  # 1390: not read
    data = out.getvalue()
    assert len(data) == DEFINITION_SIZE
    return data


def eye_definition():
    w, h = EYE_SIZE
    frames = [(POSES.index(pose) * w, 0, w, h, draws) for pose, draws in BLINK]
    return animation_definition(frames, EYE_SHEET)


# (archive, file name, maker of its bytes)
FILES = [
    ("std.arc", CHARACTER, lambda: bmp_with_plane(character(None))),
    ("dat.arc", EYE_DEFINITION, eye_definition),
]
