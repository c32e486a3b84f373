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
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._n_a_m_e import NameRecord
from fontTools.ttLib.tables.TupleVariation import TupleVariation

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


# --- Fonts for the details of one face: variations, layout, coverage, localized names ------

VERSION = 5
MANUFACTURER = 8
DESIGNER = 9
LICENSE = 13
LICENSE_URL = 14
TYPOGRAPHIC_SUBFAMILY = 17

# OS/2 fsType usage permissions.
RESTRICTED = 0x0002
PREVIEW_PRINT = 0x0004
EDITABLE = 0x0008

LAYOUT_FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem cyrl dflt;
feature liga { sub A A by B; } liga;
feature smcp { sub A by B; } smcp;
feature kern { pos A B -50; } kern;
"""


# How far the variable TrueType font's glyphs widen (their right edge and their advance) at the
# wght axis's ends, in font units: Thin draws 'A' 300 units wide, Regular 600, Black 1200, so a
# page can see that a variation took effect.
WGHT_WIDTH_DELTAS = {-1.0: -300, 1.0: 600}


def widening_variations():
    """gvar deltas for a box glyph (four points, then the four phantom points: left, advance,
    top, bottom) that move its right edge and its advance along wght."""
    variations = []
    for peak, delta in WGHT_WIDTH_DELTAS.items():
        region = (min(peak, 0.0), peak, max(peak, 0.0))
        moved = [(0, 0), (0, 0), (delta, 0), (delta, 0), (0, 0), (delta, 0), (0, 0), (0, 0)]
        variations.append(TupleVariation({"wght": region}, moved))
    return variations


def raw_table(tag, data):
    table = DefaultTable(tag)
    table.data = data
    return table


def variable_font(cff2=False, family="Fixture Flex", ps_family="FixtureFlex"):
    """Two axes, the second hidden; three instances, the second without a PostScript name."""
    builder = FontBuilder(unitsPerEm=2048, isTTF=not cff2)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder([".notdef", "A", "B"])
    # U+1F600 makes fontTools write a (3,10) format 12 subtable beside the (3,1) format 4 one.
    builder.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "B", 0x410: "A", 0x411: "A",
                               0x1F600: "B"})
    if cff2:
        glyphs = {}
        for glyph_name in (".notdef", "A", "B"):
            pen = T2CharStringPen(None, None, CFF2=True)
            draw_box(pen)
            glyphs[glyph_name] = pen.getCharString()
        builder.setupCFF2(glyphs)
    else:
        glyphs = {}
        for glyph_name in (".notdef", "A", "B"):
            pen = TTGlyphPen(None)
            draw_box(pen)
            glyphs[glyph_name] = pen.glyph()
        builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (600, 100) for name in (".notdef", "A", "B")})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({
        "familyName": family, "styleName": "Regular", "psName": f"{ps_family}-Regular",
        "fullName": f"{family} Regular", "version": "Version 1.250",
        "manufacturer": "Fixture Foundry", "designer": "A. Designer",
        "licenseDescription": "CC0 <public domain> & free", "licenseInfoURL": "https://example.com/cc0",
    }, mac=False)
    builder.setupOS2(version=4, usWeightClass=400, achVendID="VLT ", fsType=EDITABLE)
    builder.setupPost(isFixedPitch=1)
    # The second axis's limits are not whole numbers, to show the shortest decimal of 16.16.
    builder.setupFvar(
        axes=[("wght", 100, 400, 900, "Weight"), ("XOPQ", -0.5, 0.1, 32767.99998, "Thick Stroke")],
        instances=[dict(location={"wght": 100, "XOPQ": 0.1}, stylename="Thin",
                        postscriptfontname=f"{ps_family}-Thin"),
                   dict(location={"wght": 400, "XOPQ": -0.5}, stylename="Regular"),
                   dict(location={"wght": 900, "XOPQ": 0.25}, stylename="Black",
                        postscriptfontname=f"{ps_family}-Black")])
    builder.font["fvar"].axes[1].flags = 0x0001  # HIDDEN_AXIS
    if not cff2:
        builder.setupGvar({name: widening_variations() for name in ("A", "B")})
    builder.addOpenTypeFeatures(LAYOUT_FEATURES)
    font = builder.font
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME
    return font


def damaged_fvar(font):
    """The variable font with an fvar whose instanceCount claims 200 records where 3 fit."""
    # gvar is compiled against the sound fvar first, as fontTools needs its axes.
    font["gvar"] = raw_table("gvar", font["gvar"].compile(font))
    data = bytearray(font["fvar"].compile(font))
    data[12:14] = struct.pack(">H", 200)
    font["fvar"] = raw_table("fvar", bytes(data))
    return font


def utf16(text):
    return text.encode("utf-16-be")


def name_table_v1(records, tags):
    """A 'name' table of version 1: records (platform, encoding, language, name ID, text) and
    language tags, written out by hand since fontTools writes version 0 only."""
    strings = b""
    record_bytes = b""
    for platform, encoding, language, name_id, text in records:
        data = text.encode("mac-roman") if platform == 1 else utf16(text)
        record_bytes += struct.pack(">6H", platform, encoding, language, name_id, len(data),
                                    len(strings))
        strings += data
    tag_bytes = b""
    for tag in tags:
        data = utf16(tag)
        tag_bytes += struct.pack(">2H", len(data), len(strings))
        strings += data
    storage = 6 + len(record_bytes) + 2 + len(tag_bytes)
    return (struct.pack(">3H", 1, len(records), storage) + record_bytes +
            struct.pack(">H", len(tags)) + tag_bytes + strings)


def localized_names():
    """Family names in English, German, Japanese (typographic and legacy), French (legacy only),
    a Macintosh English record, an unknown Windows language, and a language-tag record."""
    font = build(name_records({FAMILY: "Fixture Local", SUBFAMILY: "Regular",
                               POSTSCRIPT: "FixtureLocal-Regular"}))
    en, de, fr, ja, unknown = 0x0409, 0x0407, 0x040C, 0x0411, 0x0430
    records = [
        (3, 1, en, FAMILY, "Fixture Local Old"), (3, 1, en, SUBFAMILY, "Regular"),
        (3, 1, en, POSTSCRIPT, "FixtureLocal-Regular"), (3, 1, en, TYPOGRAPHIC_FAMILY, "Fixture Local"),
        (3, 1, de, FAMILY, "Fixture Lokal Alt"), (3, 1, de, TYPOGRAPHIC_FAMILY, "Fixture Lokal"),
        (3, 1, fr, FAMILY, "Fixture Locale"),
        (3, 1, ja, TYPOGRAPHIC_FAMILY, "\u30d5\u30a3\u30af\u30b9\u30c1\u30e3"),
        (3, 1, ja, FAMILY, "\u65e7\u540d"),
        (3, 1, unknown, FAMILY, "Fixture Unknown Language"),
        (1, 0, 0, FAMILY, "Fixture Local Mac"),
        (3, 1, 0x8000, FAMILY, "Fixture Platt"),
    ]
    records.sort(key=lambda r: (r[0], r[1], r[2], r[3]))
    font["name"] = raw_table("name", name_table_v1(records, ["nds"]))
    font["OS/2"].fsType = RESTRICTED | PREVIEW_PRINT
    return font


def colour_stubs():
    """Every colour table as a stub: only their presence, and COLR's version, are read."""
    font = build(name_records({FAMILY: "Fixture Colour", SUBFAMILY: "Regular",
                               POSTSCRIPT: "FixtureColour-Regular"}))
    # COLR version 1 with one version 0 base glyph record count and no other data.
    font["COLR"] = raw_table("COLR", struct.pack(">HHIIH", 1, 1, 0, 0, 0) + bytes(20))
    font["SVG "] = raw_table("SVG ", struct.pack(">HIIH", 0, 10, 0, 0))
    font["sbix"] = raw_table("sbix", struct.pack(">HHI", 1, 1, 0))
    font["CBDT"] = raw_table("CBDT", struct.pack(">HH", 3, 0))
    font["CBLC"] = raw_table("CBLC", struct.pack(">HHI", 3, 0, 0))
    return font


def overlapping_cmap():
    """A (3,10) format 12 subtable whose groups overlap and come out of order, and a group that
    starts at glyph 0, beside a plain (3,1) format 4 one."""
    font = build(name_records({FAMILY: "Fixture Overlap", SUBFAMILY: "Regular",
                               POSTSCRIPT: "FixtureOverlap-Regular"}))
    groups = [(0x50, 0x55, 1), (0x41, 0x45, 1), (0x43, 0x48, 1), (0x60, 0x62, 0)]
    format12 = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    for start, end, glyph in groups:
        format12 += struct.pack(">III", start, end, glyph)
    # Format 4: one segment 'A' to glyph 1, then the closing 0xFFFF segment.
    seg_count = 2
    format4 = struct.pack(">7H", 4, 16 + 8 * seg_count, 0, 2 * seg_count, 2, 0, 0)
    format4 += struct.pack(">2H", 0x41, 0xFFFF) + b"\0\0" + struct.pack(">2H", 0x41, 0xFFFF)
    format4 += struct.pack(">2h", 1 - 0x41, 1) + struct.pack(">2H", 0, 0)
    header = struct.pack(">HH", 0, 2)
    records = struct.pack(">HHI", 3, 1, 4 + 16) + struct.pack(">HHI", 3, 10, 4 + 16 + len(format4))
    font["cmap"] = raw_table("cmap", header + records + format4 + format12)
    return font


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
        "variable-two-axes.ttf": to_bytes(variable_font()),
        "variable-cff2.otf": to_bytes(variable_font(cff2=True, family="Fixture Flex CFF2",
                                                    ps_family="FixtureFlexCFF2")),
        "variable-damaged-fvar.ttf": to_bytes(damaged_fvar(variable_font(
            family="Fixture Flex Damaged", ps_family="FixtureFlexDamaged"))),
        "localized-names.ttf": to_bytes(localized_names()),
        "colour-stubs.ttf": to_bytes(colour_stubs()),
        "cmap-overlap.ttf": to_bytes(overlapping_cmap()),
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
