#!/usr/bin/env python3
"""The source tree's rooms and which rooms each may include from.

Includes go one way: the game knows nothing of sessions, files or hosts; a
session knows the game but no host; a host knows whatever it runs on but no
other host; the relay knows only the network's frames, not the game. Each file of src/ is checked; a room not listed here fails too.

    include_rules.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Each room, and the rooms its files may include from (itself always).
ALLOWED = {
    "screen": set(),
    "game": {"screen"},
    "flow": {"game", "screen"},
    "assets": {"screen"},
    "session": {"game", "screen", "assets"},
    "config": {"game", "assets"},
    "net": {"session", "game", "screen", "assets", "config"},
    "hosts": {"session", "game", "screen", "assets", "config"},
    "hosts/desktop": {"hosts", "session", "game", "screen", "assets", "config", "net"},
    "hosts/web": {"hosts", "session", "game", "screen", "assets", "config", "net"},
    "hosts/replay": {"hosts", "session", "game", "screen", "assets", "config", "net"},
    "relay": {"net", "config"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def room_of(path):
    return str(pathlib.PurePosixPath(path).parent)


def main():
    source = pathlib.Path(sys.argv[1]) / "src"
    faults = []
    files = sorted(p for p in source.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        name = path.relative_to(source).as_posix()
        room = room_of(name)
        if room not in ALLOWED:
            faults.append(f"{name}: the room {room} has no rules")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            other = room_of(included)
            if other != room and other not in ALLOWED[room]:
                faults.append(f"{name}: includes {included}, from {other}, which {room} may not use")
    for fault in faults:
        print(fault)
    print(f"{len(files)} files, {len(faults)} includes out of place")
    return 1 if faults or not files else 0


if __name__ == "__main__":
    sys.exit(main())
