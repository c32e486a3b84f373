"""Every member of the test collections made into a font of its own by our extraction, then
opened by fontTools and held to the same face inside the collection: the same names, classes,
glyph order and outlines, table checksums that fontTools accepts, the binary search fields of
the table count, and a whole-font sum of 0xB1B0AFBA.

Usage: check_collection_members.py EXTRACT_TOOL TEST_FONTS_DIR WORK_DIR
Besides the committed collections it makes one with TrueType and CFF faces side by side.
"""

import io
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.ttFont import getSearchRange

WHOLE_FONT_SUM = 0xB1B0AFBA


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def mixed_collection(fonts_dir):
    """A TrueType, a CFF and another TrueType face in one collection."""
    collection = TTCollection()
    collection.fonts = [TTFont(fonts_dir / name, recalcTimestamp=False)
                        for name in ("sans-regular.ttf", "serif-italic.otf", "sans-bold.ttf")]
    out = io.BytesIO()
    collection.save(out)
    return out.getvalue()


def face_count(data):
    return struct.unpack(">I", data[8:12])[0]


def member_inside(path, index):
    """Face index of the collection as fontTools reads it there; None when it cannot."""
    try:
        font = TTFont(path, fontNumber=index, lazy=False)
        font["maxp"]
        return font
    except Exception:  # a damaged member: what fontTools raises depends on the damage
        return None


def names(font):
    return sorted((r.nameID, r.platformID, r.platEncID, r.langID, r.toUnicode())
                  for r in font["name"].names)


def classes(font):
    os2 = font["OS/2"] if "OS/2" in font else None
    return (os2 and (os2.usWeightClass, os2.usWidthClass, os2.fsSelection), font["head"].macStyle)


def outlines(font):
    """Each glyph's outline as fontTools decodes it."""
    if "glyf" in font:
        glyf = font["glyf"]
        drawn = {}
        for name in font.getGlyphOrder():
            coordinates, ends, flags = glyf[name].getCoordinates(glyf)
            drawn[name] = (list(coordinates), list(ends), list(flags))
        return drawn
    charstrings = font["CFF "].cff.topDictIndex[0].CharStrings
    drawn = {}
    for name in font.getGlyphOrder():
        charstring = charstrings[name]
        charstring.decompile()
        drawn[name] = list(charstring.program)
    return drawn


def check_file_form(data):
    version, count, search_range, entry_selector, range_shift = struct.unpack(">IHHHH",
                                                                              data[:12])
    check((search_range, entry_selector, range_shift) == getSearchRange(count, 16),
          f"binary search fields {search_range}, {entry_selector}, {range_shift} for {count}")
    tags = [data[12 + 16 * i:16 + 16 * i] for i in range(count)]
    check(tags == sorted(tags), f"tables not in tag order: {tags}")
    check(len(data) % 4 == 0, "the font does not end on a whole word")
    total = sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF
    check(total == WHOLE_FONT_SUM, f"the whole font sums to {total:#x}")


def check_member(tool, path, index, work):
    inside = member_inside(path, index)
    out = work / f"{path.stem}-{index}"
    out.unlink(missing_ok=True)
    run = subprocess.run([tool, str(path), str(index), str(out)], capture_output=True, text=True)
    if inside is None:
        check(run.returncode == 1, f"a damaged member was extracted: {run.stdout}")
        return f"{path.name} face {index}: refused ({run.stderr.strip()})"
    check(run.returncode == 0, f"extraction failed: {run.stderr.strip()}")
    kind = run.stdout.strip()
    cff = "CFF " in inside
    check(kind == ("otf" if cff else "ttf"), f"announced as {kind}")

    data = out.read_bytes()
    check_file_form(data)
    alone = TTFont(out, checkChecksums=2, lazy=False)
    try:
        for tag in alone.reader.keys():
            alone.reader[tag]  # raises on a table whose checksum does not match
    except AssertionError as error:
        raise Failure(str(error)) from error
    check(alone.sfntVersion == inside.sfntVersion, f"sfntVersion {alone.sfntVersion!r}")
    check(sorted(alone.keys()) == sorted(inside.keys()), f"tables {sorted(alone.keys())}")
    check(names(alone) == names(inside), "names differ")
    check(classes(alone) == classes(inside), f"classes {classes(alone)}, not {classes(inside)}")
    check(alone["maxp"].numGlyphs == inside["maxp"].numGlyphs, "glyph counts differ")
    check(alone.getGlyphOrder() == inside.getGlyphOrder(), "glyph orders differ")
    check(outlines(alone) == outlines(inside), "outlines differ")
    postscript = alone["name"].getDebugName(6)
    return f"{path.name} face {index}: {postscript}, {kind}, {len(data)} bytes"


def main():
    tool, fonts_dir, work_root = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    work_root.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=work_root) as temp:
        work = Path(temp)
        mixed = work / "mixed-outlines.ttc"
        mixed.write_bytes(mixed_collection(fonts_dir))
        collections = [fonts_dir / "trio.ttc", fonts_dir / "trio-broken-third.ttc", mixed]
        failures = 0
        for path in collections:
            for index in range(face_count(path.read_bytes())):
                try:
                    print(check_member(tool, path, index, work))
                except Failure as failure:
                    failures += 1
                    print(f"FAIL {path.name} face {index}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
