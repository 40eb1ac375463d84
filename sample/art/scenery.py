"""The sample game's world in shapes: skies by time of day, the hill town of Corvinwick with
its clock tower, crows, stars, and the rooms the story visits. Every function draws onto or
answers an 800 x 600 picture; scattered details come from a random.Random of a fixed seed.
"""

import math
import random

from PIL import Image

from .paint import CREAM, INK, SKY, Canvas, gradient, layer, mix, radial, soften, with_alpha

SIZE = (800, 600)

# Sky colours from the zenith down to the horizon, and the light of lit windows, per time
# of day.
SKIES = {
    "dawn": [(0.0, (70, 72, 130)), (0.55, (196, 150, 190)), (1.0, (250, 206, 170))],
    "day": [(0.0, (84, 140, 206)), (0.6, SKY), (1.0, (226, 238, 244))],
    "dusk": [(0.0, (64, 52, 110)), (0.5, (196, 104, 120)), (1.0, (250, 178, 96))],
    "night": [(0.0, (10, 14, 36)), (0.6, (30, 38, 82)), (1.0, (62, 64, 120))],
}
# Colour of the land silhouettes, nearest last.
LANDS = {
    "dawn": [(112, 96, 140), (74, 64, 104), (44, 40, 72)],
    "day": [(150, 178, 196), (96, 140, 120), (60, 100, 86)],
    "dusk": [(132, 76, 104), (86, 50, 84), (48, 30, 56)],
    "night": [(40, 44, 84), (26, 28, 58), (14, 16, 36)],
}
LIT = {"dawn": (255, 214, 150), "day": None, "dusk": (255, 206, 120), "night": (255, 220, 140)}


def sky(time):
    picture = gradient(SIZE, SKIES[time]).convert("RGBA")
    if time == "night":
        stars(picture, 140, seed=7)
        moon(picture, (640, 110), 34)
    elif time == "dusk":
        picture.alpha_composite(radial(SIZE, (560, 470), 320, (255, 200, 120, 150), (255, 200, 120, 0)))
    elif time == "dawn":
        picture.alpha_composite(radial(SIZE, (200, 520), 360, (255, 226, 190, 130), (255, 226, 190, 0)))
    else:
        clouds(picture, seed=3)
    return picture


def stars(picture, count, seed):
    rng = random.Random(seed)
    canvas = Canvas(SIZE)
    for _ in range(count):
        x, y = rng.uniform(0, 800), rng.uniform(0, 360)
        r = rng.choice((0.6, 0.8, 1.0, 1.4))
        a = rng.randint(120, 255)
        canvas.ellipse((x - r, y - r, x + r, y + r), fill=(255, 250, 230, a))
    picture.alpha_composite(canvas.take())


def moon(picture, centre, radius):
    x, y = centre
    picture.alpha_composite(radial(SIZE, centre, radius * 4, (255, 240, 200, 90), (255, 240, 200, 0)))
    canvas = Canvas(SIZE)
    canvas.ellipse((x - radius, y - radius, x + radius, y + radius), fill=(252, 244, 214, 255))
    canvas.ellipse((x - radius + 14, y - radius - 6, x + radius + 14, y + radius - 6), fill=(0, 0, 0, 0))
    picture.alpha_composite(canvas.take())


def clouds(picture, seed):
    rng = random.Random(seed)
    canvas = Canvas(SIZE, fill=(255, 255, 255, 0))
    for _ in range(7):
        cx, cy = rng.uniform(0, 800), rng.uniform(40, 260)
        for _ in range(6):
            w, h = rng.uniform(40, 90), rng.uniform(16, 30)
            dx, dy = rng.uniform(-70, 70), rng.uniform(-10, 10)
            canvas.ellipse((cx + dx - w, cy + dy - h, cx + dx + w, cy + dy + h), fill=(255, 255, 255, 70))
    picture.alpha_composite(soften(canvas.take(), 6))


def ridge(width, base, amplitude, waves, phase):
    """Points of a rolling hill line from x 0 to width: base height plus a sum of sines."""
    points = []
    for x in range(0, width + 10, 10):
        y = base
        for k, (length, a) in enumerate(waves):
            y -= amplitude * a * math.sin(x / length + phase * (k + 1))
        points.append((x, y))
    return points


def hills(picture, time):
    lands = LANDS[time]
    canvas = Canvas(SIZE)
    far = ridge(800, 430, 28, [(90, 1.0), (37, 0.35)], 0.4)
    canvas.polygon(far + [(800, 600), (0, 600)], fill=with_alpha(lands[0], 255))
    picture.alpha_composite(canvas.take())


def town(picture, time, seed=11, tower_x=610):
    """Houses along the middle ridge, the clock tower, and the near slope."""
    lands = LANDS[time]
    rng = random.Random(seed)
    lit = LIT[time]
    canvas = Canvas(SIZE)
    mid = ridge(800, 480, 16, [(70, 1.0), (23, 0.3)], 1.3)
    x = -20
    while x < 820:
        w = rng.randint(34, 60)
        h = rng.randint(36, 70)
        ground = 470 + 10 * math.sin(x / 70 + 1.3)
        roof = rng.randint(14, 26)
        body = mix(lands[1], (0, 0, 0), rng.uniform(0.0, 0.2))
        canvas.rect((x, ground - h, x + w, ground + 20), fill=with_alpha(body, 255))
        canvas.polygon([(x - 4, ground - h), (x + w / 2, ground - h - roof), (x + w + 4, ground - h)],
                       fill=with_alpha(mix(body, (0, 0, 0), 0.25), 255))
        if lit:
            for wy in range(int(ground - h + 10), int(ground), 18):
                for wx in range(x + 7, x + w - 9, 14):
                    if rng.random() < 0.45:
                        canvas.rect((wx, wy, wx + 6, wy + 8), fill=with_alpha(lit, 230))
        x += w + rng.randint(2, 10)
    # The clock tower: a tall body, a pointed roof and a round face.
    body = with_alpha(mix(lands[1], (0, 0, 0), 0.15), 255)
    canvas.rect((tower_x - 26, 250, tower_x + 26, 500), fill=body)
    canvas.rect((tower_x - 32, 240, tower_x + 32, 256), fill=body)
    canvas.polygon([(tower_x - 34, 242), (tower_x, 150), (tower_x + 34, 242)], fill=body)
    canvas.line([(tower_x, 150), (tower_x, 128)], fill=body, width=3)
    face = with_alpha(lit if lit else CREAM, 255)
    canvas.ellipse((tower_x - 16, 270, tower_x + 16, 302), fill=face)
    hand = with_alpha(mix(lands[1], (0, 0, 0), 0.4), 255)
    canvas.line([(tower_x, 286), (tower_x, 274)], fill=hand, width=2)
    canvas.line([(tower_x, 286), (tower_x + 9, 290)], fill=hand, width=2)
    canvas.polygon(mid + [(800, 600), (0, 600)], fill=with_alpha(lands[1], 255))
    near = ridge(800, 560, 22, [(120, 1.0), (41, 0.25)], 2.1)
    canvas.polygon(near + [(800, 600), (0, 600)], fill=with_alpha(lands[2], 255))
    picture.alpha_composite(canvas.take())


def crows(picture, count, seed, colour=(24, 22, 34)):
    rng = random.Random(seed)
    canvas = Canvas(SIZE)
    for _ in range(count):
        x, y = rng.uniform(60, 740), rng.uniform(60, 300)
        s = rng.uniform(5, 11)
        lift = rng.uniform(0.3, 0.9)
        canvas.line([(x - s, y - s * lift), (x - s * 0.3, y - s * 0.1), (x, y + s * 0.15), (x + s * 0.3, y - s * 0.1),
                     (x + s, y - s * lift)], fill=with_alpha(colour, 230), width=2)
    picture.alpha_composite(canvas.take())


def landscape(time, crow_count=5, seed=1, tower_x=610):
    """The hill town at a time of day: the title pictures and the outdoor backgrounds."""
    picture = sky(time)
    hills(picture, time)
    town(picture, time, tower_x=tower_x)
    crows(picture, crow_count, seed)
    return picture


def street_day():
    """The town's main street by day: the houses close by on both sides, the road running
    up to the tower."""
    picture = sky("day")
    hills(picture, "day")
    canvas = Canvas(SIZE)
    # The road in perspective, up the slope.
    canvas.polygon([(250, 600), (550, 600), (430, 400), (370, 400)], fill=(196, 184, 166, 255))
    canvas.polygon([(360, 600), (440, 600), (404, 400), (396, 400)], fill=(214, 204, 188, 255))
    rng = random.Random(5)
    # Far houses first, so that the near ones overlap them.
    for k in range(5, -1, -1):
        depth = 1.0 - k * 0.15
        w, h = 150 * depth, 220 * depth
        base = 600 - k * 34
        inner = 30 + 120 * depth
        for side in (-1, 1):
            left = 400 + inner if side > 0 else 400 - inner - w
            colour = rng.choice([(214, 170, 140), (190, 150, 140), (230, 210, 180), (170, 150, 160)])
            colour = mix(colour, SKY, 0.12 * k)
            canvas.rect((left, base - h, left + w, base), fill=with_alpha(colour, 255))
            roof = mix((120, 70, 70), SKY, 0.12 * k)
            canvas.polygon([(left - 6, base - h), (left + w / 2, base - h - 40 * depth), (left + w + 6, base - h)],
                           fill=with_alpha(roof, 255))
            for wy in (base - h * 0.75, base - h * 0.45):
                for wx in (left + w * 0.2, left + w * 0.6):
                    canvas.rect((wx, wy, wx + w * 0.18, wy + h * 0.16), fill=(90, 110, 140, 255))
    # Two street lamps.
    for lx in (215, 585):
        canvas.rect((lx - 3, 360, lx + 3, 560), fill=(50, 48, 60, 255))
        canvas.ellipse((lx - 12, 340, lx + 12, 366), fill=(250, 236, 200, 255))
    picture.alpha_composite(canvas.take())
    crows(picture, 3, seed=9)
    return picture.convert("RGB")


def library():
    """The town library: tall shelves of coloured spines, a window of soft light."""
    picture = gradient(SIZE, [(0.0, (92, 62, 48)), (0.7, (140, 100, 72)), (1.0, (112, 78, 56))]).convert("RGBA")
    canvas = Canvas(SIZE)
    rng = random.Random(21)
    spines = [(150, 60, 60), (60, 90, 140), (70, 120, 80), (200, 170, 90), (120, 80, 130), (210, 200, 180)]
    for shelf_left in (20, 300, 580):
        if shelf_left == 300:
            # The window between the shelves.
            canvas.rect((320, 60, 480, 380), fill=(250, 240, 210, 255))
            canvas.rect((396, 60, 404, 380), fill=(110, 76, 56, 255))
            canvas.rect((320, 216, 480, 224), fill=(110, 76, 56, 255))
            continue
        canvas.rect((shelf_left, 30, shelf_left + 200, 520), fill=(78, 50, 38, 255))
        for row in range(6):
            top = 44 + row * 78
            x = shelf_left + 8
            while x < shelf_left + 190:
                w = rng.randint(9, 18)
                h = rng.randint(50, 68)
                canvas.rect((x, top + 68 - h, min(x + w, shelf_left + 192), top + 68), fill=with_alpha(
                    rng.choice(spines), 255))
                x += w + 1
            canvas.rect((shelf_left, top + 68, shelf_left + 200, top + 76), fill=(66, 42, 30, 255))
    canvas.rect((0, 520, 800, 600), fill=(86, 58, 42, 255))
    canvas.rect((0, 520, 800, 526), fill=(60, 40, 30, 255))
    picture.alpha_composite(canvas.take())
    picture.alpha_composite(radial(SIZE, (400, 220), 420, (255, 236, 190, 90), (255, 236, 190, 0)))
    return picture.convert("RGB")


def rooftop_dusk():
    """The school rooftop at dusk: the town far below, a wire fence along the edge."""
    picture = sky("dusk")
    canvas = Canvas(SIZE)
    far = ridge(800, 470, 20, [(100, 1.0), (31, 0.3)], 0.9)
    canvas.polygon(far + [(800, 600), (0, 600)], fill=(96, 56, 86, 255))
    picture.alpha_composite(canvas.take())
    town(picture, "dusk", seed=17, tower_x=180)
    fence = Canvas(SIZE)
    fence.rect((0, 500, 800, 600), fill=(110, 96, 104, 255))
    fence.rect((0, 300, 800, 308), fill=(70, 60, 70, 255))
    fence.rect((0, 490, 800, 500), fill=(70, 60, 70, 255))
    for x in range(0, 801, 80):
        fence.rect((x - 4, 300, x + 4, 500), fill=(70, 60, 70, 255))
    for x in range(-200, 1000, 20):
        fence.line([(x, 308), (x + 190, 490)], fill=(70, 60, 70, 150), width=1)
        fence.line([(x + 190, 308), (x, 490)], fill=(70, 60, 70, 150), width=1)
    picture.alpha_composite(fence.take())
    return picture.convert("RGB")


def hill_night():
    """The hill above the town at night: the lights below, a bench under the stars."""
    picture = sky("night")
    town(picture, "night", seed=23, tower_x=300)
    canvas = Canvas(SIZE)
    near = ridge(800, 520, 30, [(160, 1.0), (50, 0.2)], 0.2)
    canvas.polygon(near + [(800, 600), (0, 600)], fill=(10, 12, 26, 255))
    canvas.rect((560, 470, 700, 480), fill=(8, 8, 18, 255))
    canvas.rect((560, 440, 700, 448), fill=(8, 8, 18, 255))
    for lx in (570, 690):
        canvas.rect((lx - 3, 440, lx + 3, 512), fill=(8, 8, 18, 255))
    picture.alpha_composite(canvas.take())
    return picture.convert("RGB")


def darken(picture, amount, tint=INK):
    veil = Image.new("RGBA", picture.size, with_alpha(tint, int(255 * amount)))
    return layer(picture.convert("RGBA"), veil)

