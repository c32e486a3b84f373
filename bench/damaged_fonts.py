#!/usr/bin/python3
"""Writes damaged variants of font files, for holding two ways of reading fonts to each other
(bench/run gives them to vlet_part_reading_check and vletfont_acceptance_cost):

    bench/damaged_fonts.py OUT_DIR FONT...

For each single font (a collection's first face is damaged through the collection): truncated
at every sixteenth of its size and at the start and middle of every table; every table in turn
running past the end, starting past the end, claiming a byte and each quarter of its length
(what it holds past that stays, as readers may follow offsets into it), missing (its tag
changed), zeroed and filled with 0xFF; the version tag replaced by other sfnt kinds and by WOFF's; and the table count set to 0,
1 and 65,535. Files are named N-FONT-DAMAGE.ttf, N the font's place among the arguments. Prints the number of files written."""

import struct
import sys
from pathlib import Path


def directory_of(font):
    """(offset of the face's offset table, [(tag, record offset, table offset, length)])."""
    start = 0
    if font[:4] == b"ttcf":
        start = struct.unpack_from(">I", font, 12)[0]
    count = struct.unpack_from(">H", font, start + 4)[0]
    tables = []
    for i in range(count):
        record = start + 12 + 16 * i
        if record + 16 > len(font):
            break
        tag = font[record:record + 4]
        offset, length = struct.unpack_from(">II", font, record + 8)
        tables.append((tag, record, offset, length))
    return start, tables


def variants(font):
    start, tables = directory_of(font)
    size = len(font)
    for k in range(1, 16):
        yield f"cut-{k}of16", font[:size * k // 16]
    for tag, record, offset, length in tables:
        name = tag.decode("latin-1").strip().replace("/", "_") or "blank"
        if offset < size:
            yield f"cut-at-{name}", font[:offset]
            yield f"cut-in-{name}", font[:offset + length // 2]
        damaged = bytearray(font)
        struct.pack_into(">I", damaged, record + 12, 0x7FFFFFF0)
        yield f"{name}-runs-past-end", bytes(damaged)
        damaged = bytearray(font)
        struct.pack_into(">I", damaged, record + 8, size + 64)
        yield f"{name}-starts-past-end", bytes(damaged)
        for label, short in (("1", 1), ("q1", length // 4), ("q2", length // 2),
                             ("q3", length * 3 // 4)):
            if 0 < short < length:
                damaged = bytearray(font)
                struct.pack_into(">I", damaged, record + 12, short)
                yield f"{name}-short-{label}", bytes(damaged)
        damaged = bytearray(font)
        damaged[record:record + 4] = b"zzzz"
        yield f"no-{name}", bytes(damaged)
        end = min(offset + length, size)
        if offset < end:
            for filler, label in ((0x00, "zeroed"), (0xFF, "ones")):
                damaged = bytearray(font)
                damaged[offset:end] = bytes([filler]) * (end - offset)
                yield f"{name}-{label}", bytes(damaged)
    for tag, label in ((b"abcd", "abcd"), (b"wOFF", "woff"), (b"wOF2", "woff2"),
                       (b"\x00\x02\x00\x00", "v2"), (b"true", "true"), (b"OTTO", "otto"),
                       (b"\x00\x01\x00\x00", "v1"), (b"typ1", "typ1")):
        damaged = bytearray(font)
        damaged[start:start + 4] = tag
        yield f"tag-{label}", bytes(damaged)
    for count in (0, 1, 0xFFFF):
        damaged = bytearray(font)
        struct.pack_into(">H", damaged, start + 4, count)
        yield f"tables-{count}", bytes(damaged)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    written = 0
    for number, path in enumerate(map(Path, sys.argv[2:]), 1):
        for label, data in variants(path.read_bytes()):
            (out / f"{number}-{path.stem}-{label}.ttf").write_bytes(data)
            written += 1
    print(written)


if __name__ == "__main__":
    main()
