"""Checks a built sample data folder the way the program will read it.

Usage (from the source root): python3 -B -m sample.check_sample --arctool PATH --libscramble PATH --data DATA_FOLDER --work SCRATCH

The archives (their names and keys read from the program's headers) are listed and unpacked
with arctool, which reads them with the game's own archive reader; the layout tables are unscrambled with libscramble. Then:
- every archive opens and every member can be read;
- each archive holds the files that start-up, the title and the yes/no dialog read;
- every table and script is CP932 text whose lines all end in CR LF;
- the layout tables have the rows their readers take, their command names are the
  program's, and every rectangle they cut from a picture lies inside that picture;
- every file a table or a script names is in the archives where the program looks for
  it, every label (in its own script or in the one named), short name, icon and variable
  the scripts use exists, and every command of the scripts is a row of the runner's
  command table (read from game/main/CGameMainDispatch.cpp, so that the two cannot part);
- the pictures are BMPs in a form the picture reader takes (or PNGs), of the sizes the
  screens draw them at;
- every sprite animation definition (.ani) is whole and shows only parts of its sheet.
It ends with a line "N passed, N failed" and fails when a check failed.
"""

import argparse
import pathlib
import re
import shutil
import struct
import subprocess
import sys

from . import archive_set
from .movie import movie

SET = archive_set.load()
ARCHIVES = [archive.name for archive in SET.opened()]
PICTURE_ARCHIVES = SET.picture_archives()
SOUND_ARCHIVES = SET.sound_archives()

# What each archive must hold: every file the program opens by a fixed name, for start-up,
# the title, the game screen and each screen over it (configuration, save/load, backlog,
# tarot, the yes/no dialog, the timed choice, the weather, the disguised movies' key picture).
REQUIRED = {
    # The game starts at main.txt; the map command opens map.txt as a sub-script.
    "msg.arc": ["main.txt", "map.txt"],
    "dat.arc": ["variable.csv", "name.csv", "highlight.csv", "省略.csv", "イベントＣＧリスト.csv", "iconlist.csv"],
    "sys.arc": ["system1.lib", "system1-2.lib", "system2.lib", "system3-1.lib", "system4.lib", "system4-2.lib",
                "system5-1.lib", "system8.lib"],
    "system.arc": ["choices_parts.bmp", "h_choices_parts.bmp", "menu_base.bmp", "menu_parts.bmp", "adv_win.bmp",
                   "brandrogo.bmp", "warning.bmp", "title_parts.bmp", "title_rogo.bmp", "specal_parts.bmp",
                   "specal_rogo.bmp", "dia_parts1.bmp", "dia_parts2.bmp", "dia_parts3.bmp", "config_s_cut.bmp",
                   "sysbtn_parts.bmp", "panic.bmp", "backrog.bmp", "backrog_parts.bmp",
                   "config_bg.bmp", "config_parts.bmp", "save_bg.bmp", "save_parts.bmp", "load_bg.bmp",
                   "load_parts.bmp", "sys_trtbg.bmp", "tarot_r99.bmp", "tarot_s99.bmp", "zap_parts.bmp"]
                  + [f"title_{n}.bmp" for n in range(1, 5)] + [f"specal_{n}.bmp" for n in range(1, 5)],
    "effect.arc": ["雪.bmp", "雪2.bmp", "雪3.bmp", "chaha00.bmp", "chaha01.bmp", "chaha02.bmp"],
    "se.arc": ["mouse.ogg", "ok.ogg", "cancel.ogg", "dialog.ogg"],
    "bgm.arc": ["BGM_001.ogg"],
    "vo.arc": [f"brand_v{n}.ogg" for n in range(1, 5)] + [f"title_v{n}.ogg" for n in range(1, 5)],
}
REQUIRED.setdefault(movie.KEY_ARCHIVE, []).append(movie.KEY_NAME)

# Where the program's own code is, and the names written there that are no file of the
# sample, each with the reason.
PROGRAM_SOURCES = [pathlib.Path(folder) for folder in ("game", "screens", "debug")]
FIXED_NAME = re.compile(r'"([^"\s%*?]+\.(?:bmp|png|lib|csv|ogg|txt|ani))"')
NOT_REQUIRED = {
    # The title's variant is rand() % 4 + 1: the tables' slots 0 and 5 are never shown or played.
    "title_bg.bmp", "title_5.bmp", "specal_bg.bmp", "specal_5.bmp", "brand_v5.ogg", "title_v5.ogg",
    "GameErrorLog.txt",  # written beside the data, never read from an archive
    "ver.txt",  # the read-text flags leave this script name out; nothing opens it
    "other.txt",  # an example in a comment of the If command
}


def program_fixed_names():
    """The file names that the production sources write as literals (tests and test support
    left out): each is a file that some part of the program opens by that name."""
    names = {}
    for folder in PROGRAM_SOURCES:
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".cpp", ".h") or path.stem.endswith("_test") or "testing" in path.parts:
                continue
            for name in FIXED_NAME.findall(path.read_text(encoding="utf-8")):
                names.setdefault(name, str(path))
    return names


# Sizes the screens draw the pictures at (at least this large where a blit clips the rest).
PICTURE_SIZES = {
    "choices_parts.bmp": (480, 86), "h_choices_parts.bmp": (480, 86), "menu_parts.bmp": (472, 100),
    "menu_base.bmp": (800, 600), "dia_parts1.bmp": (352, 180), "dia_parts2.bmp": (152, 48),
    "dia_parts3.bmp": (448, 240), "config_s_cut.bmp": (800, 600), "title_rogo.bmp": (520, 161),
    "specal_rogo.bmp": (208, 37), "brandrogo.bmp": (800, 600), "warning.bmp": (800, 600),
    "title_parts.bmp": (48, 200), "specal_parts.bmp": (48, 200),
    "sysbtn_parts.bmp": (516, 124), "panic.bmp": (800, 600),
    # The backlog's voice icon ends at (32, 78), its scroll thumb at (56, 73).
    "backrog.bmp": (800, 600), "backrog_parts.bmp": (56, 78),
    # Six rows of buttons (256 x 64, the hovered look at x 256) and the bar below at y 384.
    "zap_parts.bmp": (512, 416),
}
PICTURE_SIZES.update({f"title_{n}.bmp": (800, 600) for n in range(1, 5)})
PICTURE_SIZES.update({f"specal_{n}.bmp": (800, 600) for n in range(1, 5)})
EXACT_SIZES = {"choices_parts.bmp", "h_choices_parts.bmp", "dia_parts1.bmp", "dia_parts2.bmp", "dia_parts3.bmp",
               "title_rogo.bmp", "specal_rogo.bmp", "brandrogo.bmp", "warning.bmp", "config_s_cut.bmp"}

# The system commands by name (the key table and the system buttons name them).
COMMANDS = {"決定", "決定2", "取消", "ウィンドウ消去", "フロー", "マップ", "オート", "スキップ", "スキップ２", "セーブ",
            "ロード", "クイックセーブ", "クイックロード", "メニュー", "メニューを閉じる", "コンフィグ", "スライダーメニュー",
            "履歴スクロール", "ログ", "履歴上へ", "履歴下へ", "タイトルへ戻る", "ゲーム終了", "パニックボタン",
            "サーフェイスビュア", "サウンドビュア", "スクリプトビュア", "タスクビュア", "直前選択肢へ", "画面変更", "最小化",
            "ボイス再生", "好感度", "キー一覧"}

DISPATCH_TABLE = pathlib.Path("game/main/CGameMainDispatch.cpp")


def read_script_commands():
    """The command names of the runner's table, as its rows write them: {"Name", &CGameMain::...}."""
    source = DISPATCH_TABLE.read_text(encoding="utf-8")
    return re.findall(r'\{"([^"]+)",\s*&CGameMain::\w+\}', source)


# The script commands of the program (names compared without regard to ASCII case).
SCRIPT_COMMANDS = read_script_commands()
SCRIPT_COMMAND_KEYS = {name.lower() for name in SCRIPT_COMMANDS}
# Arguments that name a picture, a sound or a movie, by command: (argument index, kind).
FILE_ARGUMENTS = {
    "imageload": (1, "picture"), "imageloadinit": (1, "picture"), "winimage": (0, "picture"),
    "face": (0, "picture"), "imageparts": (1, "picture"), "sltmaskhitset": (0, "picture"),
    "sltmaskoverset": (1, "picture"), "imageloadeye": (1, "picture"),
    "soundload": (1, "sound"), "soundplay": (1, "sound"), "syssoundplay": (0, "sound"),
    "imagemovieload": (0, "movie"), "tarotadd": (1, "picture"),
}
# Flag arguments by command: the program takes "ON" as on and every other word, "1" too, as
# off, so a flag written any other way is a slip.
FLAG_ARGUMENTS = {
    "zapadd": [2], "easyrain": [0], "easysnow": [0], "easyleaf": [0], "rkoscope": [0, 1], "imagevisible": [1],
    "imagemono": [1], "imagereverse": [1], "imagenegaposi": [1], "imagescroll": [1], "imagefade": [2, 3],
    "imagemove": [4], "imageshake": [4], "imageshake2": [6], "imagemoverate": [3], "soundplay": [2],
    "syssoundplay": [1], "soundrun": [2], "soundmute": [1], "imagemoviepause": [0], "winframe": [0, 1],
    "winon": [0], "winoff": [0], "systemicon": [0], "zoomvisible": [1], "zoomfade": [2, 3], "zoommove": [5],
}
# The Update kinds that load a picture, from their third argument.
UPDATE_PICTURES = {"maskcross", "maskcrossr", "imagecross", "imageblind", "pattern"}
# Commands whose first argument is a number variable they write.
VARIABLE_WRITERS = {"mov", "add", "sub", "mul", "div", "mod", "inc", "dec", "rnd"}
LEAD_BYTES = set(range(0x81, 0xA0)) | set(range(0xE0, 0xFD))


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAILED: {what}")
        return ok


def jump_target(key, a):
    """(script or "", label) of the jump a command names, in its plain or its script form; None
    when it names none."""
    script_form = {
        "jump": len(a) > 1 and a[1] != "", "jumpr": len(a) > 1 and a[1] != "", "demorun": len(a) > 1 and a[1] != "",
        "if": bool(a) and a[0].lower().endswith(".txt"), "sltmaskadd": len(a) > 1 and a[1].lower().endswith(".txt"),
        "sltadd": len(a) >= 4, "zapadd": len(a) >= 5, "tarotadd": len(a) >= 5,
    }
    # Where the script (script form) or the label (plain form) stands.
    first = {"jump": 0, "jumpr": 0, "demorun": 0, "if": 0, "sltmaskadd": 1, "sltadd": 1, "zapadd": 3, "tarotadd": 3}
    if key not in first or len(a) <= first[key] or not a[first[key]]:
        return None
    k = first[key]
    if script_form[key]:
        return (a[k], a[k + 1]) if len(a) > k + 1 else None
    return ("", a[k])


def arctool(tool, *arguments):
    return subprocess.run([tool, *arguments], capture_output=True, text=True)


def list_archive(tool, path, key):
    """{lower-cased name: state} from arctool's listing, or None when it does not open."""
    result = arctool(tool, "list", "--key", key, str(path))
    if result.returncode != 0:
        return None
    members = {}
    for line in result.stdout.splitlines()[2:]:
        match = re.match(r"^(.*?)\s+(\d+)\s+(\d+)\s+(\d+)\s+(.*)$", line)
        if match:
            members[match.group(1).strip()] = match.group(5).strip()
    return members


def lower(name):
    """ASCII letters only, as the archive directory folds them."""
    return "".join(c.lower() if "A" <= c <= "Z" else c for c in name)


def picture_size(path):
    """(width, height, problem or None) of a BMP or PNG file."""
    data = path.read_bytes()
    if path.suffix.lower() == ".png":
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            return 0, 0, "no PNG signature"
        width, height = struct.unpack(">II", data[16:24])
        return width, height, None
    if data[:2] != b"BM" or len(data) < 54:
        return 0, 0, "not a BMP"
    offset, info, width, height = struct.unpack("<IIii", data[10:26])
    bits, compression = struct.unpack("<HI", data[28:34])
    if info < 40 or width <= 0 or height <= 0:
        return width, height, "header the reader refuses (older header or top-down rows)"
    if bits not in (24, 32) or compression != 0:
        return width, height, f"{bits} bits, compression {compression}: the reader takes 24 or 32 bits, BI_RGB"
    stride = (width * 3 + 3) & ~3 if bits == 24 else width * 4
    if offset + stride * height > len(data):
        return width, height, "pixels past the end of the file"
    return width, height, None


def read_text(report, path, what):
    """The text of a CP932 member with CR LF line ends, as a list of lines."""
    data = path.read_bytes()
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as error:
        report.check(False, f"{what}: not CP932 at byte {error.start}")
        return []
    lone = re.search(r"\r(?!\n)|(?<!\r)\n", text)
    report.check(lone is None and text.endswith("\r\n"), f"{what}: every line ends in CR LF")
    return text[:-2].split("\r\n") if text.endswith("\r\n") else text.split("\r\n")


def check_table_lines(report, lines, what, first_data_line):
    """Tables end at their first empty line: none may come before the last row."""
    empty = [k for k, line in enumerate(lines[first_data_line:], start=first_data_line + 1) if line == ""]
    report.check(not empty, f"{what}: no empty line inside the table (lines {empty})")


class Sample:
    def __init__(self, args, report):
        self.args = args
        self.report = report
        self.members = {}
        self.folders = {}

    def open_archives(self):
        for archive in ARCHIVES:
            path = self.args.data / archive
            members = list_archive(self.args.arctool, path, SET.key(archive)) if path.exists() else None
            if not self.report.check(members is not None, f"{archive} opens with its key"):
                members = {}
            bad = [name for name, state in members.items() if state != "ok"]
            self.report.check(not bad, f"{archive}: every member can be read ({bad})")
            self.members[archive] = members
        # Every archive but the sound ones, whose members are only looked up by name.
        for archive in [name for name in ARCHIVES if name not in SOUND_ARCHIVES]:
            folder = self.args.work / archive
            result = arctool(self.args.arctool, "unpack", "--key", SET.key(archive),
                             str(self.args.data / archive), str(folder))
            self.report.check(result.returncode == 0, f"{archive} unpacks: {result.stderr.strip()}")
            self.folders[archive] = folder

    def holds(self, archives, name):
        return next((a for a in archives if lower(name) in self.members.get(a, {})), None)

    def picture(self, name):
        """The unpacked picture file as the picture loaders find it, or None."""
        archive = self.holds(PICTURE_ARCHIVES, name)
        return self.folders[archive] / lower(name) if archive else None

    def check_required(self):
        for archive, names in REQUIRED.items():
            for name in names:
                self.report.check(lower(name) in self.members.get(archive, {}), f"{archive} holds {name}")
        listed = {lower(name) for names in REQUIRED.values() for name in names}
        for name, source in sorted(program_fixed_names().items()):
            self.report.check(lower(name) in listed or name in NOT_REQUIRED,
                              f"{name}, opened by name in {source}, is in REQUIRED or NOT_REQUIRED")

    def check_pictures(self):
        for archive in PICTURE_ARCHIVES:
            for path in sorted(self.folders[archive].iterdir()):
                width, height, problem = picture_size(path)
                self.report.check(problem is None, f"{archive}/{path.name}: {problem}")
                need = PICTURE_SIZES.get(path.name)
                if need:
                    exact = path.name in EXACT_SIZES
                    fits = (width, height) == need if exact else width >= need[0] and height >= need[1]
                    self.report.check(fits, f"{path.name} is {width} x {height}, the screens draw {need}")

    def text(self, archive, name):
        path = self.folders[archive] / lower(name)
        if not self.report.check(path.exists(), f"{archive}/{name} unpacked"):
            return []
        if name.lower().endswith(".lib"):
            plain = self.args.work / (lower(name) + ".plain")
            subprocess.run([self.args.libscramble, "--unscramble", str(path), str(plain)], check=True)
            path = plain
        return read_text(self.report, path, f"{archive}/{name}")

    def inside_picture(self, picture, box, what):
        path = self.picture(picture)
        if not self.report.check(path is not None, f"{what}: the picture {picture} is in a picture archive"):
            return
        width, height, _ = picture_size(path)
        x, y, w, h = box
        self.report.check(0 <= x and 0 <= y and x + w <= width and y + h <= height,
                          f"{what}: source {box} inside {picture} ({width} x {height})")

    # ---- Layout tables ----

    def check_key_table(self):
        lines = self.text("sys.arc", "system2.lib")
        self.report.check(len(lines) == 37, f"system2.lib: a header and 36 slots ({len(lines)} lines)")
        for k, line in enumerate(lines[1:]):
            self.report.check("," in line, f"system2.lib slot {k}: a label and a command after a comma")
            command = line.partition(",")[2]
            self.report.check(command == "" or command in COMMANDS, f"system2.lib slot {k}: {command!r} is a command")
        slots = {k: line.partition(",")[2] for k, line in enumerate(lines[1:])}
        # What players expect: the left button and Enter advance, the right button cancels,
        # Ctrl skips while held, the wheel opens the backlog and advances.
        for slot, command in ((2, "決定"), (3, "取消"), (4, "決定2"), (6, "スキップ２"), (0, "履歴スクロール")):
            self.report.check(slots.get(slot) == command, f"system2.lib slot {slot} is {command}")

    def check_system_buttons(self, name):
        lines = self.text("sys.arc", name)
        try:
            images_end = lines.index("□画像定義終了")
            buttons_end = lines.index("□定義終了")
        except ValueError:
            self.report.check(False, f"{name}: the two end lines")
            return
        images = [line.split(",")[1] if "," in line else "" for line in lines[2:images_end]]
        blocks = lines[images_end + 10:buttons_end]
        self.report.check(len(blocks) % 6 == 0 and blocks, f"{name}: button blocks of six lines")
        buttons = []
        for b in range(len(blocks) // 6):
            header = blocks[b * 6].split(",")
            if not self.report.check(len(header) >= 6, f"{name} button {b}: header of six fields"):
                continue
            states = [[int(v) for v in line.split(",")[1:8]] for line in blocks[b * 6 + 1:b * 6 + 6]]
            buttons.append((header, states))
        for b, (header, states) in enumerate(buttons):
            clickable = header[1].startswith("○")
            if clickable:
                self.report.check(header[2] in COMMANDS, f"{name} button {b}: {header[2]!r} names a command")
            parent = None if header[4].startswith("絶対") else int(header[4])
            self.report.check(parent is None or 0 <= parent < len(buttons), f"{name} button {b}: parent {parent}")
            for s, (image, x, y, sx, sy, w, h) in enumerate(states):
                self.report.check(0 <= image < len(images), f"{name} button {b} state {s}: image {image}")
                if 0 <= image < len(images):
                    self.inside_picture(images[image], (sx, sy, w, h), f"{name} button {b} state {s}")
                px, py = (0, 0) if parent is None else buttons[parent][1][s][1:3]
                self.report.check(0 <= px + x and px + x + w <= 800 and 0 <= py + y and py + y + h <= 600,
                                  f"{name} button {b} state {s}: on the screen")

    def check_title_table(self, name):
        lines = self.text("sys.arc", name)
        rows = [line.split(",") for line in lines[2:]]
        self.report.check(len(rows) == 9, f"{name}: nine rows ({len(rows)})")
        for k, fields in enumerate(rows, start=1):
            if not self.report.check(len(fields) == 14, f"{name} row {k}: 14 fields"):
                continue
            x, y, w, h, *sources = [int(v) for v in fields[2:]]
            self.report.check(x >= 0 and y >= 0 and x + w <= 800 and y + h <= 600, f"{name} row {k}: on the screen")
            parts = "title_parts.bmp" if k <= 5 else "specal_parts.bmp"
            for s in range(4):
                self.inside_picture(parts, (sources[2 * s], sources[2 * s + 1], w, h), f"{name} row {k} state {s}")

    def check_backlog_table(self):
        lines = self.text("sys.arc", "system8.lib")
        rows = [line.split(",") for line in lines[2:]]
        self.report.check(len(rows) == 6, f"system8.lib: six rows ({len(rows)})")
        for k, fields in enumerate(rows, start=1):
            if not self.report.check(len(fields) == 14, f"system8.lib row {k}: 14 fields"):
                continue
            x, y, w, h, *sources = [int(v) for v in fields[2:]]
            self.report.check(x >= 0 and y >= 0 and x + w <= 800 and y + h <= 600,
                              f"system8.lib row {k}: on the screen")
            # The buttons are part of the frame picture: rows 1 to 5 are areas to click, row 6 none.
            self.report.check((w > 0 and h > 0) == (k <= 5), f"system8.lib row {k}: an area only for rows 1 to 5")

    # ---- Data tables ----

    def check_data_tables(self):
        variables = self.text("dat.arc", "variable.csv")
        check_table_lines(self.report, variables, "variable.csv", 1)
        self.numbers, self.strings = set(), set()
        for line in variables[1:]:
            fields = line.split(",")
            name = fields[1] if len(fields) > 1 else ""
            self.report.check(0 < len(name.encode("cp932")) <= 32, f"variable.csv: name {name!r} fits 32 bytes")
            if fields[0].upper() == "STR":
                self.strings.add(name.lower())
                continue
            ok = len(fields) == 5 and all(re.fullmatch(r"-?\d+", v) for v in fields[2:])
            if self.report.check(ok, f"variable.csv: {line!r} has a value, a minimum and a maximum"):
                value, low, high = (int(v) for v in fields[2:])
                self.report.check(low <= value <= high, f"variable.csv: {name} starts inside its range")
            self.numbers.add(name.lower())
        for needed in ("g_clear", "g_scene_mode", "g_scene_page", "g_scene_no", "flow_page", "flow_no",
                       "g_好感度_ミルカ", "g_好感度_詩織", "g_好感度_ノエル", "g_好感度_あやめ"):
            self.report.check(needed.lower() in self.numbers, f"variable.csv has the number variable {needed}")
        self.report.check("date" in self.strings, "variable.csv has the string variable DATE")

        names = self.text("dat.arc", "name.csv")
        check_table_lines(self.report, names, "name.csv", 1)
        for line in names[1:]:
            fields = line.split(",")
            self.report.check(len(fields) == 8 and len(fields[0].encode("cp932")) < 32,
                              f"name.csv: {line!r} is a name under 32 bytes and seven values")

        aliases = self.text("dat.arc", "省略.csv")
        check_table_lines(self.report, aliases, "省略.csv", 1)
        self.aliases = set()
        for line in aliases[1:]:
            fields = line.split(",")
            self.aliases.add(fields[0])
            self.report.check(len(fields) == 6 and self.picture(fields[2]) is not None,
                              f"省略.csv: {fields[0]} names a picture of the archives ({line!r})")
            if len(fields) == 6 and fields[3]:
                self.report.check(self.picture(fields[3]) is not None, f"省略.csv: part picture {fields[3]}")

        highlights = self.text("dat.arc", "highlight.csv")
        check_table_lines(self.report, highlights, "highlight.csv", 0)
        for line in highlights:
            for picture in line.split(",")[:2]:
                self.report.check(self.picture(picture) is not None, f"highlight.csv: {picture} is in the archives")

        events = self.text("dat.arc", "イベントＣＧリスト.csv")
        check_table_lines(self.report, events, "イベントＣＧリスト.csv", 3)
        for line in events[3:]:
            picture = line.split(",")[0]
            self.report.check(self.picture(picture) is not None, f"イベントＣＧリスト.csv: {picture} is in the archives")

        icons = self.text("dat.arc", "iconlist.csv")
        check_table_lines(self.report, icons, "iconlist.csv", 1)
        self.icons = set()
        for line in icons[1:]:
            fields = line.split(",")
            if self.report.check(len(fields) >= 3, f"iconlist.csv: {line!r} has a name and a picture"):
                self.icons.add(fields[1])
                self.report.check(self.picture(fields[2]) is not None, f"iconlist.csv: {fields[2]} is in the archives")

    # ---- The script ----

    def check_animations(self):
        """Every sprite animation definition of the data archive: 1392 bytes, its sheet in a
        picture archive, and each frame it shows inside the sheet."""
        for path in sorted(self.folders["dat.arc"].glob("*.ani")):
            data = path.read_bytes()
            if not self.report.check(len(data) == 1392, f"{path.name} is 1392 bytes, not {len(data)}"):
                continue
            sheet = data[1129:1389].split(b"\0")[0].decode("cp932")
            found = self.picture(sheet)
            if not self.report.check(found is not None, f"{path.name}: its sheet {sheet} is in a picture archive"):
                continue
            width, height, _ = picture_size(found)
            for k in range(40):
                x, y, w, h = struct.unpack_from("<iiii", data, k * 28)
                if w > 0:
                    self.report.check(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
                                      f"{path.name}: frame {k} ({x}, {y}, {w}, {h}) inside {sheet} ({width} x {height})")

    def read_scripts(self):
        """{lower-cased name: text without comments} of every script of msg.arc, and the labels of each."""
        self.scripts = {}
        self.labels = {}
        for name in sorted(self.members.get("msg.arc", {})):
            if not name.endswith(".txt"):
                continue
            lines = self.text("msg.arc", name)
            text = "\r\n".join(lines) + "\r\n"
            stripped = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
            stripped = re.sub(r"//[^\r\n]*", "", stripped)
            self.scripts[name] = stripped
            self.labels[name] = {label.lower() for label in re.findall(r"\[([^\]\r\n]+)\]", stripped)}
        self.report.check("main.txt" in self.scripts, "msg.arc holds the scripts, main.txt among them")

    def check_scripts(self):
        for name in self.scripts:
            self.check_script(name)

    def check_target(self, script, command, target_script, label):
        """A jump target: the label in the script named, or in the current one."""
        where = lower(target_script) if target_script else script
        if not self.report.check(where in self.scripts, f"{script}: <{command}> names the script {where}"):
            return
        self.report.check(label.lower() in self.labels[where], f"{script}: <{command}> label {label} exists in {where}")

    def check_script(self, name):
        stripped = self.scripts[name]
        labels = self.labels[name]
        self.report.check(bool(labels) or "[" not in stripped, f"{name}: labels are read")
        segments = re.split(r"(<[^>]*>)", re.sub(r"\[[^\]\r\n]+\]", "", stripped))
        for segment in segments:
            if not segment.startswith("<"):
                self.report.check(len(segment.encode("cp932")) < 1023, f"{name}: a text of at most 1022 bytes")
                speaker = re.match(r"\s*【([^】]*)】", segment)
                if speaker:
                    self.report.check(len(speaker.group(1).encode("cp932")) <= 31,
                                      f"{name}: speaker {speaker.group(1)} fits 31 bytes")
                continue
            self.check_tag(name, segment, labels)

    def check_tag(self, script, tag, labels):
        body = tag[1:-1].strip()
        command, _, rest = body.partition(" ")
        arguments = [a.strip(" \t\r\n\u3000") for a in rest.split(",")] if rest.strip() else []
        key = command.lower()
        self.report.check(len(tag.encode("cp932")) <= 259, f"{script}: tag {tag} fits 259 bytes")
        if not self.report.check(key in SCRIPT_COMMAND_KEYS, f"{script}: {command} is a script command"):
            return
        if key in FILE_ARGUMENTS:
            index, kind = FILE_ARGUMENTS[key]
            # <ImageLoadEye n,OFF> takes the eyes away and names no file.
            off = key == "imageloadeye" and index < len(arguments) and arguments[index].upper() == "OFF"
            if index < len(arguments) and arguments[index] and not off:
                self.check_file(script, command, arguments[index], kind)
        if key == "image" and len(arguments) > 1:
            self.report.check(arguments[1] in self.aliases, f"{script}: <Image> short name {arguments[1]} in 省略.csv")
        if key == "winemo" and arguments:
            self.report.check(arguments[0] in self.icons, f"{script}: icon {arguments[0]} in iconlist.csv")
        if key in VARIABLE_WRITERS and arguments:
            known = arguments[0].lower() in self.numbers or (key in ("mov", "add") and
                                                             arguments[0].lower() in self.strings)
            self.report.check(known, f"{script}: {command} writes the variable {arguments[0]} of variable.csv")
        for k in FLAG_ARGUMENTS.get(key, []):
            if k < len(arguments) and arguments[k]:
                self.report.check(arguments[k].upper() in ("ON", "OFF"), f"{script}: {tag} argument {k + 1} is ON or OFF")
        target = jump_target(key, arguments)
        if target:
            self.check_target(script, command, *target)
        if key == "update" and arguments and arguments[0].lower() in UPDATE_PICTURES:
            if self.report.check(len(arguments) > 2 and arguments[2], f"{script}: {tag} names its picture"):
                self.check_file(script, command, arguments[2], "picture")
        if key == "if" and arguments:
            conditions = arguments[2::2] if arguments[0].lower().endswith(".txt") else arguments[1::2]
            for condition in conditions:
                left = re.split(r"[=!<>]", condition)[0].strip(" (")
                self.report.check(left.lower() in self.numbers or left.lstrip("-").isdigit(),
                                  f"{script}: condition {condition} reads a variable of variable.csv")
        if key == "sltadd" and len(arguments) in (3, 4):
            self.report.check(len(arguments[-1].encode("cp932")) < 64, f"{script}: choice text {arguments[-1]} fits")

    def check_file(self, script, command, name, kind):
        if kind == "picture" and lower(name).endswith((".csv", ".ani")):
            # Frame lists and eye animations are data files; the frames' pictures are checked
            # with the data tables and the animations.
            found = lower(name) in self.members.get("dat.arc", {})
            kind = "data file"
        elif kind == "picture":
            found = self.picture(name) is not None
        elif kind == "sound":
            found = self.holds(SOUND_ARCHIVES, name) is not None
        else:
            found = self.movie_data(name)[:4] == movie.PACK_START
        self.report.check(found, f"{script}: <{command}> {name} is where the program looks for a {kind}")

    def movie_data(self, name):
        """The MPEG data the program plays for the movie `name`: a ".bmp" name is read back
        from its disguise behind dat.arc's key picture; empty when there is none."""
        path = self.args.data / "movie" / name
        if not path.is_file():
            return b""
        if not name.lower().endswith(".bmp"):
            return path.read_bytes()
        key = self.folders.get(movie.KEY_ARCHIVE, self.args.work) / lower(movie.KEY_NAME)
        return (movie.reveal(path.read_bytes(), key.read_bytes()) or b"") if key.is_file() else b""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--arctool", required=True)
    parser.add_argument("--libscramble", required=True)
    parser.add_argument("--data", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    args = parser.parse_args()
    if args.work.exists():
        shutil.rmtree(args.work)
    args.work.mkdir(parents=True)
    report = Report()
    sample = Sample(args, report)
    sample.open_archives()
    sample.check_required()
    sample.check_pictures()
    sample.check_key_table()
    for table in ("system1.lib", "system1-2.lib"):
        sample.check_system_buttons(table)
    for table in ("system4.lib", "system4-2.lib"):
        sample.check_title_table(table)
    sample.check_backlog_table()
    sample.check_data_tables()
    sample.check_animations()
    sample.read_scripts()
    sample.check_scripts()
    print(f"{report.passed} passed, {report.failed} failed")
    sys.exit(1 if report.failed else 0)


if __name__ == "__main__":
    main()
