#!/usr/bin/env python3
"""Lays out five copies of a font corpus in one directory for bench/run, storing no font twice.

    five_fold.py FILE_LIST DIR

FILE_LIST holds the corpus's font files, each ended by a NUL byte (as find -print0 writes
them). DIR/0 to DIR/4 each get one hard link per file to the file itself, links followed, so
every copy is read like an installed font. Where DIR lies on another file system than a
file, a symbolic link to it stands in.
"""

import errno
import os
import sys


def link(target: bytes, at: bytes) -> None:
    try:
        os.link(target, at)
    except OSError as error:
        if error.errno != errno.EXDEV:
            raise
        os.symlink(target, at)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as listing:
        names = [name for name in listing.read().split(b"\0") if name]
    directory = os.fsencode(sys.argv[2])
    for copy in range(5):
        folder = os.path.join(directory, b"%d" % copy)
        os.makedirs(folder, exist_ok=True)
        # A number in front keeps files of one name from different folders apart.
        for number, name in enumerate(names):
            link(os.path.realpath(name), os.path.join(folder, b"%d-" % number + os.path.basename(name)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
