"""Builds the sample game's data folder from the sources of this folder.

Usage (from the source root): python3 -B -m sample.build_sample --arcpack PATH --libscramble PATH --out DATA_FOLDER --work SCRATCH

The data folder receives the twelve archives the program opens (written with the
project's arcpack and the game's keys) and the movie folder; save/ and sys/, which the
program writes there, are left alone. Every step is deterministic: the same sources give
the same bytes on every machine with the same Debian packages.

- text/<archive>/: scripts and tables as UTF-8 text; they are stored as CP932 with CR LF
  line ends. In text/sys/ a source "NAME.lib.txt" becomes the layout table "NAME.lib",
  scrambled with the layout key (libscramble).
- art/: the picture recipes (Pillow) and, in art/objects.py, the binary data files of the
  scene objects; sound/: the sound recipes (sox, espeak-ng, oggenc),
  movie/: the movies (ffmpeg), the opening disguised behind dat.arc's key picture.
"""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess

from . import archive_set

HERE = pathlib.Path(__file__).resolve().parent

# The archives the program opens, in its order, with their keys (from the program's headers).
ARCHIVES = archive_set.load().opened()
# Whose members are LZSS-compressed: the text archives are small and compress well; the
# picture and sound archives are stored plain, which keeps the build quick (sounds are
# compressed already).
LZSS_ARCHIVES = {"msg.arc", "dat.arc", "sys.arc"}
TEXT_ARCHIVES = {"msg": "msg.arc", "dat": "dat.arc", "sys": "sys.arc"}


def check_archives():
    """The sample's own archive choices name only archives the program opens."""
    names = {archive.name for archive in ARCHIVES}
    unknown = (LZSS_ARCHIVES | set(TEXT_ARCHIVES.values())) - names
    if unknown:
        raise SystemExit(f"build_sample.py: the program opens no {sorted(unknown)}")


def to_cp932(source):
    """A UTF-8 source as the game's text: CP932, every line ending in CR LF."""
    text = source.read_text(encoding="utf-8")
    if text.startswith("\ufeff"):
        raise SystemExit(f"{source}: remove the byte-order mark")
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    try:
        return "".join(line + "\r\n" for line in lines).encode("cp932")
    except UnicodeEncodeError as error:
        bad = text[error.start:error.end]
        line = text.count("\n", 0, error.start) + 1
        raise SystemExit(f"{source}:{line}: {bad!r} (U+{ord(bad[0]):04X}) has no CP932 code") from None


def stage_texts(stage, libscramble):
    for folder, archive in TEXT_ARCHIVES.items():
        for source in sorted((HERE / "text" / folder).iterdir()):
            name = source.name
            scramble = folder == "sys" and name.endswith(".lib.txt")
            if scramble:
                name = name[:-len(".txt")]
            target = stage / archive / name
            target.write_bytes(to_cp932(source))
            if scramble:
                subprocess.run([libscramble, str(target), str(target)], check=True)


def paint_picture(index, sample):
    """Runs picture recipe `index` (in a worker process) and answers its file's bytes."""
    from .art import paint, pictures
    archive, name, recipe = pictures.RECIPES[index]
    return archive, name, paint.encode(recipe({"sample": sample}), name)


def stage_pictures(stage, workers):
    from .art import pictures
    count = len(pictures.RECIPES)
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
        for archive, name, data in pool.map(paint_picture, range(count), [str(HERE)] * count):
            (stage / archive / name).write_bytes(data)


def stage_files(stage):
    """The data files that are neither text nor painted pictures (art/objects.py)."""
    from .art import objects
    for archive, name, make in objects.FILES:
        (stage / archive / name).write_bytes(make())


def stage_sounds(stage, scratch, workers):
    from .sound import sounds
    work = scratch / "sound"
    work.mkdir()
    jobs = sounds.jobs()
    # Each Ogg stream gets its own serial number, fixed by its place in the list.
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [pool.submit(make, work, stage / archive / name, serial)
                   for serial, (archive, name, make) in enumerate(jobs, start=1)]
        for future in futures:
            future.result()


def pack(stage, out, arcpack):
    for archive in ARCHIVES:
        command = [arcpack, "--key", archive.key]
        if archive.name in LZSS_ARCHIVES:
            command.append("--lzss")
        subprocess.run(command + [str(stage / archive.name), str(out / archive.name)], check=True,
                       stdout=subprocess.DEVNULL)


def require(program):
    if shutil.which(program) is None:
        raise SystemExit(f"build_sample.py: {program} is missing: run scripts/setup")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--arcpack", required=True)
    parser.add_argument("--libscramble", required=True)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    args = parser.parse_args()
    for program in ("sox", "oggenc", "espeak-ng", "ffmpeg"):
        require(program)
    check_archives()

    scratch = args.work
    if scratch.exists():
        shutil.rmtree(scratch)
    stage = scratch / "stage"
    for archive in ARCHIVES:
        (stage / archive.name).mkdir(parents=True)
    movie_stage = scratch / "movie"
    movie_stage.mkdir()

    stage_texts(stage, args.libscramble)
    stage_pictures(stage, args.jobs)
    stage_files(stage)
    stage_sounds(stage, scratch, args.jobs)
    from .movie import movie
    # The disguised movies are headed by the key picture exactly as dat.arc stores it.
    movie.make(movie_stage, scratch, (stage / movie.KEY_ARCHIVE / movie.KEY_NAME).read_bytes())

    args.out.mkdir(parents=True, exist_ok=True)
    pack(stage, args.out, args.arcpack)
    movies = args.out / "movie"
    movies.mkdir(exist_ok=True)
    for clip in sorted(movie_stage.iterdir()):
        # Under a temporary name first, so that a failed copy never leaves half a movie.
        partial = movies / (clip.name + ".tmp")
        shutil.copyfile(clip, partial)
        os.replace(partial, movies / clip.name)
    print(f"build_sample.py: {len(ARCHIVES)} archives and {len(list(movie_stage.iterdir()))} movie(s) in {args.out}")


if __name__ == "__main__":
    main()
