#!/usr/bin/python3
"""Writes the test fonts in this folder: tiny faces with chosen names and style fields, and
bad files that must be refused. Run with Debian's python3 (it has fontTools):

    /usr/bin/python3 tests/fonts/make_fonts.py

The output is deterministic, so a rerun reproduces the committed files byte for byte."""

import io
import random
import struct
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables._n_a_m_e import NameRecord

HERE = Path(__file__).resolve().parent

# 2001-01-01 in seconds since 1904-01-01, the epoch of head.created and head.modified.
FIXED_TIME = 3061152000

# OS/2 fsSelection bits.
ITALIC = 1 << 0
BOLD = 1 << 5
REGULAR = 1 << 6
OBLIQUE = 1 << 9

# head.macStyle bits.
MAC_BOLD = 1 << 0
MAC_ITALIC = 1 << 1

# Name IDs.
FAMILY = 1
SUBFAMILY = 2
FULL_NAME = 4
POSTSCRIPT = 6
TYPOGRAPHIC_FAMILY = 16

# (platform, encoding, language) of the record kinds the fixtures use.
WINDOWS_ENGLISH = (3, 1, 0x0409)
WINDOWS_GERMAN = (3, 1, 0x0407)
MAC_ROMAN_ENGLISH = (1, 0, 0)


def draw_box(pen):
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()


def name_records(names, kind=WINDOWS_ENGLISH):
    """names: {name ID: text}; every record of the same platform, encoding and language."""
    platform, encoding, language = kind
    return [(name_id, text, platform, encoding, language) for name_id, text in names.items()]


def set_names(font, records):
    table = newTable("name")
    table.names = []
    for name_id, text, platform, encoding, language in records:
        record = NameRecord()
        record.nameID = name_id
        record.platformID = platform
        record.platEncID = encoding
        record.langID = language
        record.string = text
        table.names.append(record)
    font["name"] = table


def build(records, weight=400, width=5, selection=REGULAR, mac_style=0, cff=False, os2=True,
          cff_name="FixtureCff"):
    """One face with a box glyph 'A' and the given name records and style fields."""
    builder = FontBuilder(unitsPerEm=1000, isTTF=not cff)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder([".notdef", "A"])
    builder.setupCharacterMap({ord("A"): "A"})
    if cff:
        glyphs = {}
        for glyph_name in (".notdef", "A"):
            pen = T2CharStringPen(600, None)
            draw_box(pen)
            glyphs[glyph_name] = pen.getCharString()
        ps_name = next((r[1] for r in records if r[0] == POSTSCRIPT), cff_name)
        builder.setupCFF(ps_name, {"FullName": ps_name}, glyphs, {})
    else:
        glyphs = {}
        for glyph_name in (".notdef", "A"):
            pen = TTGlyphPen(None)
            draw_box(pen)
            glyphs[glyph_name] = pen.glyph()
        builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({".notdef": (600, 100), "A": (600, 100)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupOS2(version=4, usWeightClass=weight, usWidthClass=width, fsSelection=selection)
    builder.setupPost()
    font = builder.font
    set_names(font, records)
    head = font["head"]
    head.created = FIXED_TIME
    head.modified = FIXED_TIME
    head.macStyle = mac_style
    if not os2:
        del font["OS/2"]
    return font


def to_bytes(font):
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def reload(font):
    """A saved and reread copy, so collections get compiled tables."""
    copy = TTFont(io.BytesIO(to_bytes(font)), recalcTimestamp=False)
    copy.recalcTimestamp = False
    return copy


def simple(family, postscript, **style):
    return build(name_records({FAMILY: family, SUBFAMILY: "Regular", POSTSCRIPT: postscript}),
                 **style)


def collection(faces):
    ttc = TTCollection()
    ttc.fonts = [reload(face) for face in faces]
    out = io.BytesIO()
    ttc.save(out)
    return out.getvalue()


def trio():
    return collection([
        simple("Fixture Trio", "FixtureTrio-Light", weight=300),
        simple("Fixture Trio", "FixtureTrio-Regular", weight=400),
        simple("Fixture Trio", "FixtureTrio-Bold", weight=700, selection=BOLD,
               mac_style=MAC_BOLD),
    ])


def break_third_offset(data):
    # A TTC header is 'ttcf', version, numFonts, then one 32-bit offset per face from byte 12.
    third = 12 + 2 * 4
    return data[:third] + struct.pack(">I", len(data) + 4096) + data[third + 4:]


def fonts():
    sans_regular = to_bytes(simple("Fixture Sans", "FixtureSans-Regular"))
    random_bytes = random.Random(20010101).randbytes(2048)
    return {
        "sans-regular.ttf": sans_regular,
        "sans-bold.ttf": to_bytes(simple("Fixture Sans", "FixtureSans-Bold", weight=700,
                                         selection=BOLD, mac_style=MAC_BOLD)),
        "serif-italic.otf": to_bytes(
            build(name_records({FAMILY: "Fixture Serif", SUBFAMILY: "Italic",
                                POSTSCRIPT: "FixtureSerif-Italic"}),
                  selection=ITALIC, mac_style=MAC_ITALIC, cff=True)),
        "cff-no-postscript.otf": to_bytes(
            build(name_records({FAMILY: "Fixture CFF", SUBFAMILY: "Regular"}), cff=True,
                  cff_name="FixtureCff-FromCffTable")),
        "trio.ttc": trio(),
        "trio-broken-third.ttc": break_third_offset(trio()),
        "typographic-family.ttf": to_bytes(
            build(name_records({FAMILY: "Fixture Typo Semibold", SUBFAMILY: "Regular",
                                POSTSCRIPT: "FixtureTypo-Semibold",
                                TYPOGRAPHIC_FAMILY: "Fixture Typo", 17: "Semibold"}),
                  weight=600)),
        "mac-roman-only.ttf": to_bytes(
            build(name_records({FAMILY: "Fixture Caf\u00e9", SUBFAMILY: "Regular",
                                POSTSCRIPT: "FixtureCafe-Regular"}, MAC_ROMAN_ENGLISH))),
        "non-english-only.ttf": to_bytes(
            build(name_records({FAMILY: "Fixture Deutsch", SUBFAMILY: "Standard",
                                POSTSCRIPT: "FixtureDeutsch-Regular"}, WINDOWS_GERMAN))),
        "markup-names.ttf": to_bytes(simple("Fixture <A&B>", "FixtureAB-Regular")),
        "empty-family.ttf": to_bytes(simple("", "FixtureEmpty-Regular")),
        "no-postscript.ttf": to_bytes(
            build(name_records({FAMILY: "Fixture NoPS", SUBFAMILY: "Regular"}))),
        "condensed-light-oblique.ttf": to_bytes(
            simple("Fixture Shapes", "FixtureShapes-CondensedLightOblique", weight=300, width=3,
                   selection=OBLIQUE | ITALIC, mac_style=MAC_ITALIC)),
        "weight-class-small.ttf": to_bytes(
            simple("Fixture Shapes", "FixtureShapes-Small", weight=7, width=0)),
        "weight-zero-macstyle-bold.ttf": to_bytes(
            simple("Fixture Shapes", "FixtureShapes-MacBold", weight=0, mac_style=MAC_BOLD)),
        "no-os2.ttf": to_bytes(
            simple("Fixture Shapes", "FixtureShapes-NoOS2", mac_style=MAC_BOLD | MAC_ITALIC,
                   os2=False)),
        "clash-one.ttf": to_bytes(simple("Fixture Clash", "FixtureClash-One")),
        "clash-two.ttf": to_bytes(simple("Fixture Clash", "FixtureClash-Two")),
        "clash-three.ttf": to_bytes(simple("Fixture Clash", "FixtureClash-Three", weight=700,
                                           selection=BOLD, mac_style=MAC_BOLD)),
        "truncated.ttf": sans_regular[:len(sans_regular) // 2],
        "random-bytes.ttf": random_bytes,
        "empty.ttf": b"",
        "not-a-font.ttf": b"hello\n",
        "short-ttf-magic.ttf": b"\x00\x01",
    }


def main():
    for name, data in fonts().items():
        (HERE / name).write_bytes(data)


if __name__ == "__main__":
    main()
