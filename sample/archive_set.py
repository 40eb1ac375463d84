"""The game's archives as the program names and keys them, read from its own headers
(game/app/ArchiveSet.h and game/app/ArchiveKeys.h), so that the sample repeats neither a
name nor a key.

`python3 -B -m sample.archive_set` prints the archives the program opens, one a line, in the
program's order.
"""

import collections
import pathlib
import re

HEADERS = pathlib.Path(__file__).resolve().parent.parent / "game" / "app"

Archive = collections.namedtuple("Archive", "name key opened")


def _fail(message):
    raise SystemExit(f"archive_set.py: {message}")


def _read(header):
    try:
        return (HEADERS / header).read_text(encoding="utf-8")
    except OSError as error:
        _fail(f"cannot read {HEADERS / header}: {error.strerror}")


def _keys():
    """{constant name: key text} of ArchiveKeys.h."""
    keys = dict(re.findall(r'inline constexpr const char\* (k\w+Key) = "([^"]*)";', _read("ArchiveKeys.h")))
    if not keys:
        _fail("no key in ArchiveKeys.h")
    return keys


def _count(text, constant):
    match = re.search(r"inline constexpr int " + constant + r" = (\d+);", text)
    if not match:
        _fail(f"no {constant} in ArchiveSet.h")
    return int(match.group(1))


def _table(text, table, keys):
    """The rows of one archive table of ArchiveSet.h, in its order."""
    match = re.search(r"inline constexpr Archive " + table + r"\[\w+\] = \{(.*?)\};", text, re.S)
    if not match:
        _fail(f"no table {table} in ArchiveSet.h")
    row = re.compile(r'\{"([^"]+)", archive_keys::(\w+), (true|false)\}')
    body = match.group(1)
    leftover = row.sub("", body).replace(",", "").split()
    if leftover:
        _fail(f"{table}: cannot read {' '.join(leftover)!r}")
    rows = []
    for name, key, opened in row.findall(body):
        if key not in keys:
            _fail(f"{table}: {name} names {key}, which ArchiveKeys.h does not have")
        rows.append(Archive(name, keys[key], opened == "true"))
    count = _count(text, table.replace("Archives", "ArchiveCount"))
    if len(rows) != count:
        _fail(f"{table} has {len(rows)} rows, not {count}")
    return rows


class ArchiveSet:
    def __init__(self):
        text = _read("ArchiveSet.h")
        keys = _keys()
        self.main = _table(text, "kMainArchives", keys)
        self.content = _table(text, "kContentArchives", keys)
        self.picture_count = _count(text, "kPictureArchiveCount")
        if not 0 <= self.picture_count <= len(self.content):
            _fail(f"kPictureArchiveCount {self.picture_count} is not within the content archives")
        names = [archive.name for archive in self.main + self.content]
        if len(set(names)) != len(names):
            _fail(f"an archive is named twice: {names}")

    def opened(self):
        """Every archive the program opens, in its order: the opened main ones, then the content ones."""
        return [archive for archive in self.main if archive.opened] + self.content

    def picture_archives(self):
        return [archive.name for archive in self.content[:self.picture_count]]

    def sound_archives(self):
        return [archive.name for archive in self.content[self.picture_count:]]

    def key(self, name):
        return next(archive.key for archive in self.main + self.content if archive.name == name)


def load():
    return ArchiveSet()


if __name__ == "__main__":
    for archive in load().opened():
        print(archive.name)
