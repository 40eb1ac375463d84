"""Drawing helpers of the sample game's picture recipes: the palette, fonts, gradients,
soft shapes drawn at twice the size and scaled down, lettering, and the two picture files
the game reads (BMP written field by field, PNG without time chunks).

Everything here is deterministic: no clock, no system randomness; recipes that scatter
things take a random.Random with a fixed seed.
"""

import io
import pathlib
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

# The palette every picture draws from: twilight blues, a warm gold, cream paper.
NAVY = (27, 36, 64)
INK = (16, 20, 44)
INDIGO = (58, 63, 122)
LAVENDER = (154, 143, 208)
ROSE = (231, 166, 184)
GOLD = (242, 198, 109)
CREAM = (251, 243, 228)
SKY = (142, 190, 226)
DUSK = (236, 150, 98)
LEAF = (92, 140, 110)
GREY = (128, 128, 140)

# Debian's IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho).
FONT_FILES = {
    "mincho": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "gothic": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "pgothic": "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "pmincho": "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
}
_fonts = {}


def font(face, size):
    """The IPA face at a pixel size. The basic layout engine is used so that the lettering
    does not depend on which text-shaping library the machine has."""
    key = (face, size)
    if key not in _fonts:
        path = FONT_FILES[face]
        if not pathlib.Path(path).exists():
            raise SystemExit(f"missing font {path}: install fonts-ipafont-gothic and fonts-ipafont-mincho")
        _fonts[key] = ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)
    return _fonts[key]


def mix(a, b, t):
    """The colour t of the way from a to b (tuples of equal length, t 0..1)."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def with_alpha(colour, alpha):
    return tuple(colour[:3]) + (alpha,)


def gradient(size, stops, vertical=True):
    """A picture of the size whose colour runs through the stops [(position 0..1, colour)]
    from top to bottom (or left to right). Colours of 3 or 4 components."""
    width, height = size
    length = height if vertical else width
    mode = "RGBA" if len(stops[0][1]) == 4 else "RGB"
    strip = Image.new(mode, (1, length) if vertical else (length, 1))
    pixels = []
    for i in range(length):
        t = i / max(length - 1, 1)
        for k in range(len(stops) - 1):
            p0, c0 = stops[k]
            p1, c1 = stops[k + 1]
            if t <= p1 or k == len(stops) - 2:
                u = 0.0 if p1 == p0 else min(max((t - p0) / (p1 - p0), 0.0), 1.0)
                pixels.append(mix(c0, c1, u))
                break
    strip.putdata(pixels)
    return strip.resize(size, Image.Resampling.NEAREST)


def radial(size, centre, radius, inner, outer):
    """A picture with a round glow: `inner` at the centre fading to `outer` at the radius
    and beyond (RGBA colours)."""
    # Pillow's gradient is 0 at the centre and reaches 255 only in the corners of its box
    # (128 x sqrt 2 from the centre): stretched so that it is 255 at the box's edge.
    glow = Image.radial_gradient("L").point(lambda v: min(255, v * 181 // 128))
    box = int(radius * 2)
    glow = glow.resize((box, box), Image.Resampling.BILINEAR)
    mask = Image.new("L", size, 255)
    mask.paste(glow, (int(centre[0] - radius), int(centre[1] - radius)))
    inner_picture = Image.new("RGBA", size, inner)
    outer_picture = Image.new("RGBA", size, outer)
    return Image.composite(outer_picture, inner_picture, mask)


class Canvas:
    """An RGBA layer drawn at `scale` times the size and scaled down when taken, which gives
    soft edges to every shape. A shape whose colour is translucent is blended over what the
    layer holds (Pillow would otherwise write its colour and alpha over the pixels)."""

    def __init__(self, size, scale=2, fill=(0, 0, 0, 0)):
        self.size = size
        self.scale = scale
        self.image = Image.new("RGBA", (size[0] * scale, size[1] * scale), fill)
        self.draw = ImageDraw.Draw(self.image)

    def _shape(self, points, colours, width, paint):
        """Runs paint(draw, offset points) on the layer, or on a small transparent patch
        composited over it when a colour is translucent."""
        s = self.scale
        scaled = [(x * s, y * s) for x, y in points]
        translucent = any(c is not None and len(c) == 4 and c[3] < 255 for c in colours)
        if not translucent:
            paint(self.draw, scaled)
            return
        margin = (width + 2) * s
        left = int(min(x for x, _ in scaled) - margin)
        top = int(min(y for _, y in scaled) - margin)
        right = int(max(x for x, _ in scaled) + margin) + 1
        bottom = int(max(y for _, y in scaled) + margin) + 1
        patch = Image.new("RGBA", (max(right - left, 1), max(bottom - top, 1)), (0, 0, 0, 0))
        paint(ImageDraw.Draw(patch), [(x - left, y - top) for x, y in scaled])
        self._paste_clipped(patch, left, top)

    def _paste_clipped(self, patch, left, top):
        """Composites the patch at (left, top), the parts outside the layer cut away."""
        right = min(patch.size[0], self.image.size[0] - left)
        bottom = min(patch.size[1], self.image.size[1] - top)
        box = (max(-left, 0), max(-top, 0), right, bottom)
        if box[0] >= box[2] or box[1] >= box[3]:
            return
        self.image.alpha_composite(patch.crop(box), (max(left, 0), max(top, 0)))

    def ellipse(self, box, fill, outline=None, width=0):
        w = width * self.scale
        self._shape([box[:2], box[2:]], (fill, outline), width,
                    lambda d, p: d.ellipse([p[0], p[1]], fill=fill, outline=outline, width=w))

    def rect(self, box, fill, outline=None, width=0, radius=0):
        w = width * self.scale
        r = radius * self.scale
        if radius:
            self._shape([box[:2], box[2:]], (fill, outline), width,
                        lambda d, p: d.rounded_rectangle([p[0], p[1]], radius=r, fill=fill, outline=outline, width=w))
        else:
            self._shape([box[:2], box[2:]], (fill, outline), width,
                        lambda d, p: d.rectangle([p[0], p[1]], fill=fill, outline=outline, width=w))

    def polygon(self, points, fill):
        self._shape(points, (fill,), 0, lambda d, p: d.polygon(p, fill=fill))

    def line(self, points, fill, width=1):
        w = width * self.scale
        self._shape(points, (fill,), width, lambda d, p: d.line(p, fill=fill, width=w))

    def arc(self, box, start, end, fill, width=1):
        w = width * self.scale
        self._shape([box[:2], box[2:]], (fill,), width,
                    lambda d, p: d.arc([p[0], p[1]], start, end, fill=fill, width=w))

    def chord(self, box, start, end, fill):
        self._shape([box[:2], box[2:]], (fill,), 0, lambda d, p: d.chord([p[0], p[1]], start, end, fill=fill))

    def take(self):
        return self.image.resize(self.size, Image.Resampling.LANCZOS)


def layer(base, overlay, position=(0, 0)):
    """`overlay` (RGBA) laid over `base` at the position; answers the new picture in the
    mode of the base."""
    mode = base.mode
    result = base.convert("RGBA")
    result.alpha_composite(overlay, position)
    return result if mode == "RGBA" else result.convert(mode)


def text(picture, position, words, face, size, fill, anchor="mm", stroke=0, stroke_fill=None, glow=None,
         spacing=0):
    """Lettering on an RGBA picture at the position (anchor as Pillow's: "mm" centred).
    `glow` (colour, radius) puts a blurred halo under it; `spacing` adds pixels between the
    characters of a one-line text."""
    layer_image = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer_image)
    typeface = font(face, size)
    if spacing:
        widths = [draw.textlength(c, font=typeface) for c in words]
        total = sum(widths) + spacing * (len(words) - 1)
        x = position[0] - total / 2 if anchor[0] == "m" else position[0]
        for c, w in zip(words, widths):
            draw.text((x, position[1]), c, font=typeface, fill=fill, anchor="l" + anchor[1], stroke_width=stroke,
                      stroke_fill=stroke_fill)
            x += w + spacing
    else:
        draw.text(position, words, font=typeface, fill=fill, anchor=anchor, stroke_width=stroke,
                  stroke_fill=stroke_fill)
    if glow:
        colour, radius = glow
        alpha = layer_image.getchannel("A").filter(ImageFilter.GaussianBlur(radius))
        halo = Image.new("RGBA", picture.size, colour[:3] + (0,))
        halo.putalpha(alpha.point(lambda v: min(255, v * 2)))
        picture.alpha_composite(halo)
    picture.alpha_composite(layer_image)
    return picture


def soften(picture, radius):
    return picture.filter(ImageFilter.GaussianBlur(radius))


def bmp_bytes(picture):
    """The picture as the game's BMP: 24 bits (blue, green, red) for an RGB picture, 32
    bits with the alpha in the fourth byte for an RGBA one; rows bottom-up, each header
    field written on its own, little-endian."""
    width, height = picture.size
    if picture.mode == "RGBA":
        bits, raw, stride = 32, "BGRA", width * 4
    elif picture.mode == "RGB":
        bits, raw, stride = 24, "BGR", (width * 3 + 3) & ~3
    else:
        raise ValueError(f"a BMP is written from RGB or RGBA, not {picture.mode}")
    rows = picture.tobytes("raw", raw)
    row_bytes = width * (bits // 8)
    pad = b"\0" * (stride - row_bytes)
    pixels = io.BytesIO()
    for y in range(height - 1, -1, -1):
        pixels.write(rows[y * row_bytes:(y + 1) * row_bytes])
        pixels.write(pad)
    data = pixels.getvalue()
    header = io.BytesIO()
    header.write(b"BM")
    header.write(struct.pack("<I", 14 + 40 + len(data)))  # file size
    header.write(struct.pack("<H", 0))  # reserved 1: 0, no separate alpha plane follows
    header.write(struct.pack("<H", 0))  # reserved 2
    header.write(struct.pack("<I", 14 + 40))  # offset of the pixels
    header.write(struct.pack("<I", 40))  # info header size
    header.write(struct.pack("<i", width))
    header.write(struct.pack("<i", height))  # positive: bottom-up rows
    header.write(struct.pack("<H", 1))  # planes
    header.write(struct.pack("<H", bits))
    header.write(struct.pack("<I", 0))  # BI_RGB
    header.write(struct.pack("<I", len(data)))
    header.write(struct.pack("<i", 2835))  # 72 dots per inch
    header.write(struct.pack("<i", 2835))
    header.write(struct.pack("<I", 0))  # colours used
    header.write(struct.pack("<I", 0))  # important colours
    return header.getvalue() + data


def png_bytes(picture):
    """PNG with no chunk but the picture's own: no time, no text."""
    out = io.BytesIO()
    picture.save(out, format="PNG", optimize=False, compress_level=6)
    return out.getvalue()


def encode(picture, name):
    """The bytes of the file `name` by its extension."""
    lower = name.lower()
    if lower.endswith(".bmp"):
        return bmp_bytes(picture)
    if lower.endswith(".png"):
        return png_bytes(picture)
    raise ValueError(f"{name}: pictures are .bmp or .png")
