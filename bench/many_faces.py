#!/usr/bin/env python3
"""Writes font collections of many faces for vletfont_bench, to show what a collection costs as
its number of faces grows.

    many_faces.py FONT DIR [COUNT]

From FONT, a TrueType or OpenType font file of one face, writes two collections of COUNT faces
(default 65,535), each face a copy of FONT's: DIR/one-table/many.ttc, whose faces all name one
offset table, and DIR/own-tables/many.ttc, whose faces each have an offset table of their own,
all listing the same tables. Then, e.g.:

    bench/many_faces.py tests/fonts/sans-regular.ttf /tmp/many-faces
    cmake -S . -B build -DVLET_BENCH=ON && cmake --build build -j2 --target vletfont_bench
    build/src/fontset/vletfont_bench /tmp/many-faces/one-table 5
    build/src/fontset/vletfont_bench /tmp/many-faces/own-tables 5
"""

import os
import struct
import sys

TTC_HEADER = 12  # 'ttcf', version, face count; then one 32-bit offset per face
TABLE_RECORD = 16  # tag, checksum, offset, length


def collection(font, count, own_tables):
    table_count = struct.unpack(">H", font[4:6])[0]
    offset_table_size = 12 + TABLE_RECORD * table_count
    copies = count if own_tables else 1
    first_offset_table = TTC_HEADER + 4 * count
    font_at = first_offset_table + copies * offset_table_size

    # Table offsets count from the start of the file, where the font now starts font_at later.
    offset_table = bytearray(font[:offset_table_size])
    for record in range(12, offset_table_size, TABLE_RECORD):
        (offset,) = struct.unpack(">I", offset_table[record + 8:record + 12])
        offset_table[record + 8:record + 12] = struct.pack(">I", offset + font_at)

    offsets = [first_offset_table + (i * offset_table_size if own_tables else 0)
               for i in range(count)]
    out = (b"ttcf" + struct.pack(">II", 0x00010000, count)
           + b"".join(struct.pack(">I", o) for o in offsets)
           + bytes(offset_table) * copies + font)
    # FreeType refuses a collection that claims more than one face per 32 bytes.
    return out + bytes(max(0, 32 * count - len(out)))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        font = f.read()
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 65535
    for name, own_tables in (("one-table", False), ("own-tables", True)):
        folder = os.path.join(sys.argv[2], name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "many.ttc"), "wb") as f:
            f.write(collection(font, count, own_tables))


if __name__ == "__main__":
    main()
