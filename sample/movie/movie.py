"""The opening movie "op.mpg" of the movie folder: the hill town at night with the four
heroines and the title, slowly drawing closer, over a swelling chord. MPEG-1 video and
MPEG audio layer II in an MPEG program stream, 800 x 600 at 30 frames a second, as the
program's movie stream plays it.

ffmpeg runs single-threaded with its bit-exact flags, so the file's bytes are the same on
every build.
"""

import subprocess

from ..art import figures, scenery
from ..art.paint import CREAM, GOLD, INK, with_alpha, text

SECONDS = 6
FPS = 30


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


def make(out_folder, scratch):
    still = scratch / "op_still.png"
    opening_card().save(still, format="PNG")
    audio = scratch / "op_audio.wav"
    subprocess.run(["sox", "-R", "-D", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer",
                    str(audio),
                    "synth", str(SECONDS), "triangle", "220", "synth", "triangle", "mix", "261.63",
                    "synth", "triangle", "mix", "329.63", "synth", "sine", "mix", "659.26",
                    "fade", "q", "2", str(SECONDS), "2", "tremolo", "0.5", "30", "reverb", "50",
                    "gain", "-n", "-6"], check=True)
    frames = SECONDS * FPS
    video = (f"[0:v]zoompan=z='1+0.0005*on':x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d={frames}"
             f":s=800x600:fps={FPS},fade=t=in:st=0:d=1,fade=t=out:st={SECONDS - 1}:d=1,format=yuv420p[v]")
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                    "-i", str(still), "-i", str(audio),
                    "-filter_complex", video, "-map", "[v]", "-map", "1:a", "-t", str(SECONDS),
                    "-c:v", "mpeg1video", "-b:v", "3000k", "-c:a", "mp2", "-b:a", "192k", "-ar", "44100",
                    "-threads", "1", "-filter_complex_threads", "1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
                    "-flags:a", "+bitexact", "-map_metadata", "-1", "-f", "mpeg", str(out_folder / "op.mpg")],
                   check=True)
