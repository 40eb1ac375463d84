"""Recipes of every sound of the sample game: music written as small scores and rendered
note by note with sox, effects made of tones and filtered noise, and voices spoken by
espeak-ng from the kana readings in voices.csv. Everything is encoded to Ogg Vorbis with a
fixed stream serial number.

sox runs with -R (its noise generator starts from the same seed every time) and -D (no
dither), so the same recipe gives the same bytes on every build.
"""

import csv
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
RATE = 44100
SOX = ["sox", "-R", "-D", "-q"]
PCM = ["-b", "16", "-e", "signed-integer"]

NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def frequency(note):
    """Hz of a note such as "A4", "C#5" or "Bb3"."""
    name, rest = note[0], note[1:]
    step = NOTE_STEPS[name]
    if rest.startswith("#"):
        step, rest = step + 1, rest[1:]
    elif rest.startswith("b"):
        step, rest = step - 1, rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((step + (octave - 4) * 12) / 12)


# Instruments: the sox synth type, the attack and the share of the note that decays, and
# a level in dB.
INSTRUMENTS = {
    "piano": ("pluck", 0.005, 0.9, -4),
    "bell": ("sine", 0.01, 0.95, -8),
    "pad": ("triangle", 0.25, 0.5, -16),
    "bass": ("triangle", 0.02, 0.6, -10),
    "lead": ("sine", 0.03, 0.4, -9),
}


def note_segment(instrument, notes, seconds):
    """One sox effects chain producing a note (or a chord, or a rest for None)."""
    kind, attack, decay, level = INSTRUMENTS[instrument]
    length = f"{seconds:.4f}"
    if notes is None:
        return ["synth", length, "sine", "0", "vol", "0"]
    if isinstance(notes, str):
        notes = [notes]
    chain = ["synth", length, kind, f"{frequency(notes[0]):.3f}"]
    for extra in notes[1:]:
        chain += ["synth", kind, "mix", f"{frequency(extra):.3f}"]
    fade_out = max(seconds * decay, 0.01)
    chain += ["fade", "q", f"{min(attack, seconds / 2):.4f}", length, f"{fade_out:.4f}", "gain", str(level)]
    return chain


def render_track(out, instrument, events, beat):
    """events: [(notes or None, beats)] played one after the other."""
    command = SOX + ["-n", "-r", str(RATE), "-c", "1"] + PCM + [str(out)]
    first = True
    for notes, beats in events:
        if not first:
            command.append(":")
        command += note_segment(instrument, notes, beats * beat)
        first = False
    subprocess.run(command, check=True)


def parse(score):
    """A track written as text: "C4:1 E4:0.5 r:1 C4+E4+G4:2" (note or chord, colon, beats)."""
    events = []
    for word in score.split():
        notes, beats = word.split(":")
        if notes == "r":
            events.append((None, float(beats)))
        else:
            parts = notes.split("+")
            events.append((parts if len(parts) > 1 else parts[0], float(beats)))
    return events


# The music. Each piece loops, so its tracks all run the same number of beats.
MUSIC = {
    # The title: a slow piano over pads in C major, 84 beats a minute.
    "BGM_001.ogg": dict(tempo=84, tracks=[
        ("pad", "C3+E3+G3:4 G2+B2+D3:4 A2+C3+E3:4 F2+A2+C3:4 C3+E3+G3:4 G2+B2+D3:4 F2+A2+C3:4 G2+B2+D3:4"),
        ("bass", "C2:2 C2:2 G1:2 G1:2 A1:2 A1:2 F1:2 F1:2 C2:2 C2:2 G1:2 G1:2 F1:2 F1:2 G1:2 G1:2"),
        ("piano", "C4:0.5 G4:0.5 E5:1 D5:0.5 C5:0.5 G4:1 B3:0.5 G4:0.5 D5:1 C5:0.5 B4:0.5 G4:1 "
                  "A3:0.5 E4:0.5 C5:1 B4:0.5 A4:0.5 E4:1 F3:0.5 C4:0.5 A4:1 G4:0.5 F4:0.5 C4:1 "
                  "C4:0.5 G4:0.5 E5:1 G5:1 E5:1 D5:0.5 B4:0.5 G4:1 A4:0.5 B4:0.5 D5:1 "
                  "C5:0.5 A4:0.5 F4:1 A4:0.5 C5:0.5 F5:1 E5:1 D5:1 B4:1 G4:1"),
    ]),
    # Daily life: bright plucked arpeggios in F major, 112 beats a minute.
    "BGM_002.ogg": dict(tempo=112, tracks=[
        ("piano", " ".join((["F3:0.5 A3:0.5 C4:0.5 F4:0.5"] * 2 + ["D3:0.5 F3:0.5 A3:0.5 D4:0.5"] * 2 +
                            ["Bb2:0.5 D3:0.5 F3:0.5 Bb3:0.5"] * 2 + ["C3:0.5 E3:0.5 G3:0.5 C4:0.5"] * 2) * 2)),
        ("bell", "C5:1 A4:0.5 C5:0.5 F5:1.5 E5:0.5 D5:1 F5:1 A5:2 G5:1 F5:0.5 D5:0.5 F5:1 Bb4:1 C5:1 E5:1 G5:2 "
                 "A5:1 G5:0.5 F5:0.5 E5:1 D5:1 F5:1 E5:0.5 D5:0.5 C5:2 D5:1 Bb4:1 F5:1 D5:1 E5:1 C5:1 F5:2"),
        ("bass", "F2:4 D2:4 Bb1:4 C2:4 F2:4 D2:4 Bb1:4 C2:4"),
    ]),
    # Night: a soft line over slow pads in A minor, 72 beats a minute.
    "BGM_003.ogg": dict(tempo=72, tracks=[
        ("pad", "A2+C3+E3:4 F2+A2+C3:4 C3+E3+G3:4 G2+B2+D3:4 A2+C3+E3:4 F2+A2+C3:4 D3+F3+A3:4 E2+G#2+B2:4"),
        ("lead", "E5:1.5 D5:0.5 C5:2 A4:1 C5:1 F5:2 E5:1.5 D5:0.5 C5:1 G4:1 B4:2 D5:2 "
                 "E5:1 A5:1 G5:1 E5:1 F5:2 C5:2 D5:1 F5:1 A5:2 G#5:2 B4:2"),
        ("bass", "A1:4 F1:4 C2:4 G1:4 A1:4 F1:4 D2:4 E1:4"),
    ]),
    # The clock tower: a ticking bell figure over low pads in D minor, 96 beats a minute.
    "BGM_004.ogg": dict(tempo=96, tracks=[
        ("pad", "D3+F3+A3:4 Bb2+D3+F3:4 G2+Bb2+D3:4 A2+C#3+E3:4 D3+F3+A3:4 Bb2+D3+F3:4 C3+E3+G3:4 A2+C#3+E3:4"),
        ("bell", " ".join((["A5:0.5 D5:0.5"] * 4 + ["Bb5:0.5 D5:0.5"] * 4 + ["G5:0.5 Bb4:0.5"] * 4 +
                           ["E5:0.5 A4:0.5"] * 4) * 2)),
        ("lead", "r:2 F5:1.5 E5:0.5 D5:2 r:1 D5:1 E5:1 F5:2 G5:1 A5:1 E5:3 "
                 "r:2 A5:1.5 G5:0.5 F5:2 r:1 E5:1 D5:1 C5:2 E5:1 G5:1 A5:3"),
        ("bass", "D2:4 Bb1:4 G1:4 A1:4 D2:4 Bb1:4 C2:4 A1:4"),
    ]),
}

# Short effects: each a list of sox effects chains after "-n", joined in sequence.
EFFECTS = {
    # The system sounds the screens play: hover, confirm, cancel, dialog.
    "mouse.ogg": [["synth", "0.04", "sine", "1760", "fade", "q", "0.002", "0.04", "0.036", "gain", "-14"]],
    "ok.ogg": [["synth", "0.07", "sine", f"{frequency('E6'):.3f}", "fade", "q", "0.003", "0.07", "0.05",
                "gain", "-10"],
               ["synth", "0.18", "sine", f"{frequency('B6'):.3f}", "fade", "q", "0.003", "0.18", "0.16",
                "gain", "-10"]],
    "cancel.ogg": [["synth", "0.07", "sine", f"{frequency('B5'):.3f}", "fade", "q", "0.003", "0.07", "0.05",
                    "gain", "-10"],
                   ["synth", "0.16", "sine", f"{frequency('E5'):.3f}", "fade", "q", "0.003", "0.16", "0.14",
                    "gain", "-10"]],
    "dialog.ogg": [["synth", "0.35", "pluck", f"{frequency('A5'):.3f}", "synth", "pluck", "mix",
                    f"{frequency('E6'):.3f}", "fade", "q", "0.002", "0.35", "0.3", "gain", "-8"]],
    # Story effects: the clock tower's bell, a door, the wind on the rooftop, rain, a crow, the clockwork.
    "se_bell.ogg": [["synth", "3.5", "sine", "392.0", "synth", "sine", "mix", "784.0", "synth", "sine", "mix",
                     "1175.0", "synth", "sine", "mix", "1569.0", "fade", "q", "0.005", "3.5", "3.4",
                     "tremolo", "3", "20", "reverb", "40", "gain", "-n", "-6"]],
    "se_door.ogg": [["synth", "0.5", "brownnoise", "lowpass", "700", "fade", "q", "0.01", "0.5", "0.45",
                     "gain", "-n", "-4"],
                    ["synth", "0.12", "sine", "110", "fade", "q", "0.002", "0.12", "0.1", "gain", "-8"]],
    "se_wind.ogg": [["synth", "4", "pinknoise", "bandpass", "500", "300", "tremolo", "0.4", "60", "fade", "q",
                     "1", "4", "1.5", "gain", "-n", "-8"]],
    # Rain on the library's windows, made to loop: an even hiss with no fade at its ends.
    "se_rain.ogg": [["synth", "4", "pinknoise", "highpass", "900", "lowpass", "6000", "tremolo", "7", "15",
                     "gain", "-n", "-12"]],
    # A crow's call: two falling caws.
    "se_crow.ogg": [["synth", "0.22", "sawtooth", "700-460", "lowpass", "2200", "tremolo", "45", "50", "fade", "q",
                     "0.01", "0.22", "0.08", "gain", "-n", "-6"],
                    ["synth", "0.12", "sine", "0", "vol", "0"],
                    ["synth", "0.26", "sawtooth", "660-420", "lowpass", "2200", "tremolo", "45", "50", "fade", "q",
                     "0.01", "0.26", "0.1", "gain", "-n", "-6"]],
    # The tower's clockwork, made to loop: a tick and a tock a second apart.
    "se_tick.ogg": [["synth", "0.03", "square", "1800", "fade", "q", "0.001", "0.03", "0.025", "gain", "-14"],
                    ["synth", "0.97", "sine", "0", "vol", "0"],
                    ["synth", "0.03", "square", "1400", "fade", "q", "0.001", "0.03", "0.025", "gain", "-14"],
                    ["synth", "0.97", "sine", "0", "vol", "0"]],
}


# espeak-ng voices of the four heroines: variant, pitch (0..99) and speed (words a minute).
VOICES = {
    "milka": ("ja+f2", 68, 170),
    "shiori": ("ja+f3", 52, 140),
    "noel": ("ja+f4", 78, 150),
    "ayame": ("ja+f5", 58, 160),
}
# Title variant N (1 to 4) is spoken by heroine N; the title picks N at boot.
VARIANT_SPEAKERS = {1: "milka", 2: "shiori", 3: "noel", 4: "ayame"}


def read_voice_lines():
    """(file, speaker, kana) rows of voices.csv: the story's voiced lines."""
    rows = []
    with open(HERE / "voices.csv", encoding="utf-8", newline="") as source:
        for record in csv.reader(source):
            if not record or record[0].startswith("#"):
                continue
            if len(record) != 3 or record[1] not in VOICES:
                raise SystemExit(f"voices.csv: bad row {record}")
            rows.append(tuple(record))
    return rows


def voice_lines():
    lines = read_voice_lines()
    for n, speaker in VARIANT_SPEAKERS.items():
        lines.append((f"brand_v{n}.ogg", speaker, "みらべ"))
        lines.append((f"title_v{n}.ogg", speaker, "こーゔぃんうぃっく。"))
    return lines


def encode_ogg(wav, out, serial):
    subprocess.run(["oggenc", "-Q", "-q", "4", "-s", str(serial), "-o", str(out), str(wav)], check=True)


def make_music(name, work, out, serial):
    piece = MUSIC[name]
    beat = 60.0 / piece["tempo"]
    tracks = []
    for k, (instrument, score) in enumerate(piece["tracks"]):
        track = work / f"{name}.{k}.wav"
        render_track(track, instrument, parse(score), beat)
        tracks.append(str(track))
    mixed = work / f"{name}.wav"
    subprocess.run(SOX + ["-m"] + tracks + ["-r", str(RATE), "-c", "2"] + PCM +
                   [str(mixed), "reverb", "30", "gain", "-n", "-3"], check=True)
    encode_ogg(mixed, out, serial)


def make_effect(name, work, out, serial):
    wav = work / f"{name}.wav"
    command = SOX + ["-n", "-r", str(RATE), "-c", "1"] + PCM + [str(wav)]
    for k, chain in enumerate(EFFECTS[name]):
        if k:
            command.append(":")
        command += chain
    subprocess.run(command, check=True)
    encode_ogg(wav, out, serial)


def make_voice(name, speaker, kana, work, out, serial):
    variant, pitch, speed = VOICES[speaker]
    spoken = work / f"{name}.spoken.wav"
    subprocess.run(["espeak-ng", "-v", variant, "-p", str(pitch), "-s", str(speed), "-w", str(spoken), kana],
                   check=True)
    # A little room and level, and 44.1 kHz like the rest of the game's sounds.
    wav = work / f"{name}.wav"
    subprocess.run(SOX + [str(spoken), "-r", str(RATE)] + PCM + [str(wav), "reverb", "15", "gain", "-n", "-2"],
                   check=True)
    encode_ogg(wav, out, serial)


def jobs():
    """Every sound as (archive, file name, function(work folder, output path, serial))."""
    listed = []
    for name in MUSIC:
        listed.append(("bgm.arc", name, lambda work, out, serial, name=name: make_music(name, work, out, serial)))
    for name in EFFECTS:
        listed.append(("se.arc", name, lambda work, out, serial, name=name: make_effect(name, work, out, serial)))
    for name, speaker, kana in voice_lines():
        listed.append(("vo.arc", name, lambda work, out, serial, n=name, s=speaker, k=kana:
                       make_voice(n, s, k, work, out, serial)))
    return listed
