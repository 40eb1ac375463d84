"""The sample game's movies (ffmpeg and sox), for the movie folder:

- "op.bmp": the opening, the hill town at night with the four heroines and the title,
  slowly drawing closer, over a swelling chord (6 s). It is stored disguised behind the
  key picture "鍵.bmp" of dat.arc: the picture's b bytes, then the MPEG data from byte b
  on, then the data's first b bytes. The program reads it back without writing it.
- "ev_lantern.mpg": a scene's movie, plain: paper lanterns rising over the hill town at
  dusk, over a soft chord (3 s).

Both are MPEG-1 video and MPEG audio layer II in an MPEG program stream, 800 x 600 at 30
frames a second, as the program's movie stream plays them. ffmpeg and sox run
single-threaded with their bit-exact flags and fixed seeds, so the files' bytes are the
same on every build.
"""

import math
import random
import subprocess

from PIL import Image

from ..art import figures, scenery
from ..art.paint import CREAM, GOLD, INK, Canvas, radial, soften, text, with_alpha

FPS = 30
OPENING_SECONDS = 6
LANTERN_SECONDS = 3
LANTERN_COUNT = 9
# Every MPEG program stream starts with a pack header.
PACK_START = b"\x00\x00\x01\xba"
# The picture whose bytes head every disguised movie, as the program reads it.
KEY_ARCHIVE = "dat.arc"
KEY_NAME = "鍵.bmp"


def disguise(movie, key):
    """The stored form of the MPEG data `movie` behind the key picture's bytes."""
    b = len(key)
    if b == 0 or len(movie) < b:
        raise ValueError("a disguised movie is at least as long as its key picture")
    return key + movie[b:] + movie[:b]


def reveal(stored, key):
    """The MPEG data of a disguised file (the reverse of disguise), or None when the file is
    not headed by the key picture."""
    b = len(key)
    if b == 0 or len(stored) < 2 * b or stored[:b] != key:
        return None
    return stored[-b:] + stored[b:-b]


def opening_card():
    picture = scenery.hill_night().convert("RGBA")
    for k, heroine in enumerate(("milka", "shiori", "noel", "ayame")):
        girl = figures.scaled(figures.figure(heroine, "smile" if k % 2 else "normal"), 0.55)
        picture.alpha_composite(girl, (40 + k * 190, 600 - girl.size[1]))
    text(picture, (400, 150), "Corvinwick", "mincho", 84, with_alpha(CREAM, 255), stroke=2,
         stroke_fill=with_alpha(INK, 255), glow=((20, 20, 60), 8))
    text(picture, (400, 215), "コーヴィンウィック　体験版", "gothic", 22, with_alpha(GOLD, 255), stroke=1,
         stroke_fill=with_alpha(INK, 200))
    return picture.convert("RGB")


def lantern():
    """One paper lantern with its glow, on a transparent ground: 48 x 64."""
    size = (48, 64)
    picture = radial(size, (24, 34), 26, (255, 190, 110, 120), (255, 190, 110, 0))
    c = Canvas(size)
    c.rect((15, 20, 33, 48), fill=(255, 178, 92, 255), radius=6)
    c.rect((17, 23, 31, 44), fill=(255, 222, 150, 255), radius=5)
    c.rect((16, 18, 32, 21), fill=(120, 64, 48, 255))
    c.rect((16, 47, 32, 50), fill=(120, 64, 48, 255))
    picture.alpha_composite(c.take())
    return soften(picture, 0.4)


def chord(out, seconds, tones, fade):
    """A soft chord of triangle waves into `out` (44.1 kHz stereo WAV), fading in and out."""
    synth = ["synth", str(seconds), "triangle", str(tones[0])]
    for tone in tones[1:]:
        synth += ["synth", "triangle", "mix", str(tone)]
    subprocess.run(["sox", "-R", "-D", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer",
                    str(out)] + synth +
                   ["fade", "q", str(fade), str(seconds), str(fade), "tremolo", "0.5", "30", "reverb", "50",
                    "gain", "-n", "-6"], check=True)


def encode(inputs, video, seconds, out):
    """The filter graph `video` (ending in [v]) over the inputs and the last input's sound,
    as an MPEG program stream."""
    command = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]
    for source in inputs:
        command += source
    audio = len(inputs) - 1
    command += ["-filter_complex", video, "-map", "[v]", "-map", f"{audio}:a", "-t", str(seconds),
                "-c:v", "mpeg1video", "-b:v", "3000k", "-c:a", "mp2", "-b:a", "192k", "-ar", "44100",
                "-threads", "1", "-filter_complex_threads", "1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
                "-flags:a", "+bitexact", "-map_metadata", "-1", "-f", "mpeg", str(out)]
    subprocess.run(command, check=True)


def make_opening(scratch):
    still = scratch / "op_still.png"
    opening_card().save(still, format="PNG")
    audio = scratch / "op_audio.wav"
    chord(audio, OPENING_SECONDS, (220, 261.63, 329.63, 659.26), 2)
    frames = OPENING_SECONDS * FPS
    video = (f"[0:v]zoompan=z='1+0.0005*on':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d={frames}"
             f":s=800x600:fps={FPS},fade=t=in:st=0:d=1,fade=t=out:st={OPENING_SECONDS - 1}:d=1,"
             "format=yuv420p[v]")
    plain = scratch / "op.mpg"
    encode([["-i", str(still)], ["-i", str(audio)]], video, OPENING_SECONDS, plain)
    return plain.read_bytes()


def make_lanterns(scratch, out):
    still = scratch / "lantern_town.png"
    scenery.landscape("dusk", crow_count=0, seed=4, tower_x=520).convert("RGB").save(still, format="PNG")
    sprite = scratch / "lantern.png"
    lantern().save(sprite, format="PNG")
    audio = scratch / "lantern_audio.wav"
    chord(audio, LANTERN_SECONDS, (196, 246.94, 293.66, 587.33), 1)
    # Each lantern rises from the streets at its own pace, swaying a little.
    rng = random.Random(17)
    graph = [f"[0:v]loop=loop=-1:size=1,fps={FPS},trim=duration={LANTERN_SECONDS},setpts=N/{FPS}/TB[bg]",
             f"[1:v]split={LANTERN_COUNT}" + "".join(f"[l{k}]" for k in range(LANTERN_COUNT))]
    last = "bg"
    for k in range(LANTERN_COUNT):
        x0 = 60 + k * 80 + rng.randint(-20, 20)
        y0 = 500 + rng.randint(0, 60)
        rise = rng.randint(70, 130)
        sway = rng.uniform(4, 10)
        phase = rng.uniform(0, 2 * math.pi)
        x = f"{x0}+{sway:.2f}*sin(1.7*t+{phase:.3f})"
        y = f"{y0}-{rise}*t"
        graph.append(f"[{last}][l{k}]overlay=x='{x}':y='{y}':eval=frame[o{k}]")
        last = f"o{k}"
    graph.append(f"[{last}]fade=t=in:st=0:d=0.5,fade=t=out:st={LANTERN_SECONDS - 0.5}:d=0.5,format=yuv420p[v]")
    encode([["-i", str(still)], ["-i", str(sprite)], ["-i", str(audio)]], ";".join(graph), LANTERN_SECONDS, out)


def make(out_folder, scratch, key):
    """Both movies into `out_folder`; `key` is the bytes of the key picture of dat.arc."""
    plain = make_opening(scratch)
    if not plain.startswith(PACK_START):
        raise SystemExit("movie.py: the opening is no MPEG program stream")
    (out_folder / "op.bmp").write_bytes(disguise(plain, key))
    make_lanterns(scratch, out_folder / "ev_lantern.mpg")
