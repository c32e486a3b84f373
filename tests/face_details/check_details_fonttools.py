"""The details our readers give for each test font, held field by field to fontTools' reading of
the same font; and our table of Windows language tags held to fontTools' table of the same
language IDs.

Usage: check_details_fonttools.py DUMP_TOOL TEST_FONTS_DIR [FONT_FILE...]
The extra font files (real fonts the machine has, a variable one among them) are checked the
same way when they exist.
"""

import json
import logging
import struct
import subprocess
import sys
from pathlib import Path

from fontTools.misc.fixedTools import fixedToStr
from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables import _n_a_m_e

# Fonts whose tables fontTools reads whole; the damaged ones are covered by the unit tests.
FIXTURES = ["variable-two-axes.ttf", "variable-cff2.otf", "localized-names.ttf",
            "colour-stubs.ttf", "cmap-overlap.ttf", "serif-italic.otf", "sans-regular.ttf",
            "typographic-family.ttf", "mac-roman-only.ttf", "non-english-only.ttf",
            "markup-names.ttf", "no-os2.ttf", "trio.ttc"]

# Language IDs whose primary language [MS-LCID] (ours) names by another subtag than fontTools
# does: Quechua's member language against the macrolanguage, Arabic against its Moroccan and
# Tunisian members, and fontTools' Skolt Sami where Microsoft lists Southern Sami.
PRIMARY_LANGUAGE_DIFFERENCES = {0x046B: "quz", 0x086B: "quz", 0x0C6B: "quz", 0x1801: "ar",
                                0x1C01: "ar", 0x1C3B: "sma"}

WINDOWS_UNICODE_ENCODINGS = (0, 1, 10)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def language_tags(tool):
    output = subprocess.run([tool, "--language-tags"], check=True, capture_output=True,
                            text=True).stdout
    return {int(lcid, 16): tag for lcid, tag in (line.split() for line in output.splitlines())}


def check_language_tags(ours):
    theirs = _n_a_m_e._WINDOWS_LANGUAGES
    check(set(ours) == set(theirs),
          f"language IDs differ: ours only {sorted(set(ours) - set(theirs))}, "
          f"fontTools' only {sorted(set(theirs) - set(ours))}")
    for lcid, tag in ours.items():
        primary = PRIMARY_LANGUAGE_DIFFERENCES.get(lcid, theirs[lcid].split("-")[0])
        check(tag.split("-")[0] == primary, f"0x{lcid:04X}: {tag} against fontTools' {theirs[lcid]}")
        # Where fontTools names a region or script too, ours names the same.
        for subtag in theirs[lcid].split("-")[1:]:
            check(subtag in tag.split("-"), f"0x{lcid:04X}: {tag} lacks {subtag} of {theirs[lcid]}")


def picked_name(font, name_id):
    """The record the list's reading picks, from fontTools' records in table order."""
    if "name" not in font:
        return None
    records = [r for r in font["name"].names if r.nameID == name_id]
    for preferred in (lambda r: r.platformID == 3 and r.langID == 0x0409,
                      lambda r: r.platformID == 3 and r.platEncID in WINDOWS_UNICODE_ENCODINGS,
                      lambda r: (r.platformID, r.platEncID, r.langID) == (1, 0, 0),
                      lambda r: r.platformID == 0):
        for record in records:
            if preferred(record):
                return record.toUnicode()
    return None


def raw_language_tags(font):
    """The language tags of a version 1 'name' table, which fontTools does not keep."""
    data = font.reader["name"]
    version, count, storage = struct.unpack(">3H", data[:6])
    if version < 1:
        return []
    at = 6 + 12 * count
    (tag_count,) = struct.unpack(">H", data[at:at + 2])
    tags = []
    for i in range(tag_count):
        length, offset = struct.unpack(">2H", data[at + 2 + 4 * i:at + 6 + 4 * i])
        tags.append(data[storage + offset:storage + offset + length].decode("utf-16-be"))
    return tags


def expected_families(font, tags):
    if "name" not in font:
        return {}
    lang_tags = raw_language_tags(font)
    families = {}
    for name_id in (16, 1):
        for record in font["name"].names:
            if record.nameID != name_id:
                continue
            windows = record.platformID == 3 and record.platEncID in WINDOWS_UNICODE_ENCODINGS
            if not windows and record.platformID != 0:
                continue
            if record.langID >= 0x8000:
                index = record.langID - 0x8000
                tag = lang_tags[index] if index < len(lang_tags) else None
            else:
                tag = tags.get(record.langID) if windows else None
            if tag and tag not in families:
                families[tag] = record.toUnicode()
    return families


def expected_embedding(fs_type):
    if fs_type & 0x8:
        return "editable"
    if fs_type & 0x4:
        return "preview-print"
    if fs_type & 0x2:
        return "restricted"
    return "installable"


def expected_format(font):
    for tag, name in (("glyf", "TrueType"), ("CFF2", "CFF2"), ("CFF ", "CFF")):
        if tag in font:
            return name
    if any(tag in font for tag in ("EBDT", "CBDT", "sbix", "bdat")):
        return "Bitmap"
    return None


def expected_color(font):
    formats = []
    if "COLR" in font:
        version, base_glyphs = struct.unpack(">2H", font.reader["COLR"][:4])
        if version == 0 or (version == 1 and base_glyphs):
            formats.append("COLRv0")
        if version == 1:
            formats.append("COLRv1")
    formats += [name for tag, name in (("SVG ", "SVG"), ("sbix", "sbix"), ("CBDT", "CBDT"))
                if tag in font]
    return formats


def fixed_text(value):
    """fontTools' shortest decimal of a 16.16 value, written as JSON writes a number."""
    text = fixedToStr(round(value * 65536), 16)
    return text[:-2] if text.endswith(".0") else text


def expected_layout(font):
    scripts, features = set(), set()
    for tag in ("GSUB", "GPOS"):
        if tag not in font:
            continue
        table = font[tag].table
        if table.ScriptList:
            scripts |= {r.ScriptTag for r in table.ScriptList.ScriptRecord}
        if table.FeatureList:
            features |= {r.FeatureTag for r in table.FeatureList.FeatureRecord}
    return sorted(features), sorted(scripts)


CMAP_PREFERENCE = [(3, 10, 12), (0, 4, 12), (0, 6, 13), (3, 10, 13), (3, 1, 4), (0, 3, 4),
                   (0, 2, 4), (0, 1, 4), (0, 0, 4), (3, 0, 4)]


def expected_unicode(font):
    if "cmap" not in font:
        return []
    subtables = {(t.platformID, t.platEncID, t.format): t for t in reversed(font["cmap"].tables)}
    best = next((subtables[p] for p in CMAP_PREFERENCE if p in subtables), None)
    if best is None:
        return []
    notdef = font.getGlyphOrder()[0]
    codes = sorted(code for code, glyph in best.cmap.items() if glyph != notdef)
    ranges = []
    for code in codes:
        if ranges and ranges[-1][1] + 1 == code:
            ranges[-1][1] = code
        else:
            ranges.append([code, code])
    return ranges


def expected_details(font, tags):
    os2 = font["OS/2"] if "OS/2" in font else None
    features, scripts = expected_layout(font)
    axes, instances = [], []
    if "fvar" in font:
        fvar = font["fvar"]
        axes = [{"Tag": a.axisTag, "Name": picked_name(font, a.axisNameID),
                 "Min": fixed_text(a.minValue), "Default": fixed_text(a.defaultValue),
                 "Max": fixed_text(a.maxValue), "Hidden": bool(a.flags & 1)} for a in fvar.axes]
        instances = [{"Name": picked_name(font, i.subfamilyNameID),
                      "PostScript": (picked_name(font, i.postscriptNameID)
                                     if i.postscriptNameID != 0xFFFF else None),
                      "Coordinates": {a.axisTag: fixed_text(i.coordinates[a.axisTag])
                                      for a in fvar.axes}} for i in fvar.instances]
    return {
        "FullName": picked_name(font, 4),
        "TypographicFamily": picked_name(font, 16) or picked_name(font, 1),
        "TypographicSubfamily": picked_name(font, 17) or picked_name(font, 2),
        "Version": picked_name(font, 5),
        "Manufacturer": picked_name(font, 8),
        "Designer": picked_name(font, 9),
        "License": picked_name(font, 13),
        "LicenseURL": picked_name(font, 14),
        "LocalizedFamilies": expected_families(font, tags),
        "Vendor": os2.achVendID.rstrip(" \0") if os2 else None,
        "Format": expected_format(font),
        "Glyphs": font["maxp"].numGlyphs,
        "UnitsPerEm": font["head"].unitsPerEm,
        "Monospace": font["post"].isFixedPitch != 0,
        "Color": expected_color(font),
        "Embedding": expected_embedding(os2.fsType) if os2 else None,
        "Axes": axes,
        "Instances": instances,
        "Features": features,
        "Scripts": scripts,
        "Unicode": expected_unicode(font),
    }


def check_face(tool, path, index, font, tags):
    output = subprocess.run([tool, str(path), str(index)], check=True, capture_output=True,
                            text=True).stdout
    check(output.count("\n") == 1, f"{path}#{index}: not one line")
    # Numbers kept as their text, to hold them to fontTools' shortest decimal.
    ours = json.loads(output, parse_float=str, parse_int=str)
    expected = expected_details(font, tags)
    for number in ("Glyphs", "UnitsPerEm"):
        if ours[number] is not None:
            ours[number] = int(ours[number])
    check(ours["FaceIndex"] == str(index), f"{path}#{index}: FaceIndex {ours['FaceIndex']}")
    ours["Unicode"] = [[int(low), int(high)] for low, high in ours["Unicode"]]
    for field, value in expected.items():
        check(ours[field] == value,
              f"{path}#{index}: {field} is {ours[field]!r}, fontTools reads {value!r}")


def check_font(tool, path, tags):
    if path.suffix == ".ttc":
        for index, font in enumerate(TTCollection(path).fonts):
            check_face(tool, path, index, font, tags)
    else:
        check_face(tool, path, 0, TTFont(path), tags)


def main():
    # fontTools reports the longer header of a version 1 'name' table as an error, then reads it.
    logging.getLogger("fontTools").setLevel(logging.CRITICAL)
    tool, fonts_dir = sys.argv[1], Path(sys.argv[2])
    tags = language_tags(tool)
    failures = []
    try:
        check_language_tags(tags)
    except Failure as failure:
        failures.append(str(failure))
    paths = [fonts_dir / name for name in FIXTURES]
    paths += [Path(extra) for extra in sys.argv[3:] if Path(extra).is_file()]
    for path in paths:
        try:
            check_font(tool, path, tags)
        except Failure as failure:
            failures.append(str(failure))
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(paths)} fonts checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
