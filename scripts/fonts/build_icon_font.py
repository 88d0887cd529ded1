#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Builds our icon font "MaterialIcons" from Google's Material Icons Outlined.

The icon codes we store and draw are code points of our own choosing (some in
planes 15 and 16), not the ones of Google's font, so the font is remade: every
line of the mapping (code point, Google icon name) puts that icon's outline at
that code point. The outlines are turned into TrueType curves, the cmap has a
format-12 table for the code points above U+FFFF, and nothing else of the
source (ligatures, other icons) is kept.

The source font is Google's Material Icons Outlined (Apache-2.0), as packed by
the npm package @material-design-icons/font:

    npm pack @material-design-icons/font@0.14.15 && tar xzf material-design-icons-font-0.14.15.tgz
    scripts/fonts/build_icon_font.py --source package/material-icons-outlined.woff2

Needs Debian's python3-fonttools (and python3-brotli for a .woff2 source).
The result is committed: the build itself never runs this.
"""

import argparse
import pathlib
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.timeTools import timestampSinceEpoch
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
ICON_DIR = ROOT / "assets" / "fonts" / "material_icons"
FAMILY = "MaterialIcons"
# A fixed build time keeps the output byte for byte the same for the same input.
FIXED_TIMESTAMP = timestampSinceEpoch(1704067200)  # 2024-01-01
# Largest distance, in font units (512 per em), between a cubic curve and its quadratic stand-in.
MAX_CURVE_ERROR = 0.5


def read_mapping(path):
    """[(code point, icon name)] in file order; '#' starts a comment line."""
    mapping = []
    seen = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) < 2:
            sys.exit(f"{path}:{number}: expected <code point>\\t<icon name>")
        code = int(fields[0], 16)
        if code in seen:
            sys.exit(f"{path}:{number}: code point {fields[0]} already mapped on line {seen[code]}")
        seen[code] = number
        mapping.append((code, fields[1].strip()))
    return mapping


def quadratic_glyph(glyph_set, name):
    pen = TTGlyphPen(glyph_set)
    # CFF outlines run counter-clockwise, TrueType ones clockwise.
    glyph_set[name].draw(Cu2QuPen(pen, MAX_CURVE_ERROR, reverse_direction=True))
    return pen.glyph()


def build(source_path, mapping_path, output_path):
    source = TTFont(str(source_path))
    glyph_set = source.getGlyphSet()
    mapping = read_mapping(mapping_path)
    unknown = sorted({name for _, name in mapping if name not in glyph_set})
    if unknown:
        sys.exit("icons missing from the source font: " + ", ".join(unknown))

    icons = sorted({name for _, name in mapping})
    glyph_order = [".notdef", "space"] + icons
    glyphs = {".notdef": TTGlyphPen(None).glyph(), "space": TTGlyphPen(None).glyph()}
    for name in icons:
        glyphs[name] = quadratic_glyph(glyph_set, name)

    units_per_em = source["head"].unitsPerEm
    source_metrics = source["hmtx"].metrics
    metrics = {".notdef": (units_per_em, 0), "space": (units_per_em, 0)}
    for name in icons:
        glyph = glyphs[name]
        glyph.recalcBounds(None)
        left = glyph.xMin if glyph.numberOfContours else 0
        metrics[name] = (source_metrics[name][0], left)
    cmap = {0x20: "space"}
    cmap.update({code: name for code, name in mapping})

    builder = FontBuilder(units_per_em, isTTF=True)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap(cmap)  # format 4, plus format 12 for the code points above U+FFFF
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    hhea = source["hhea"]
    builder.setupHorizontalHeader(ascent=hhea.ascent, descent=hhea.descent)
    builder.setupNameTable({
        "copyright": "Copyright 2019 Google LLC (Material Icons Outlined). Glyphs at the code points of Tarvex POS.",
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{FAMILY}-Regular;tarvex",
        "fullName": f"{FAMILY} Regular",
        "psName": f"{FAMILY}-Regular",
        "licenseDescription": "Licensed under the Apache License, Version 2.0",
        "licenseInfoURL": "http://www.apache.org/licenses/LICENSE-2.0",
    })
    os2 = source["OS/2"]
    builder.setupOS2(
        sTypoAscender=os2.sTypoAscender, sTypoDescender=os2.sTypoDescender, sTypoLineGap=os2.sTypoLineGap,
        usWinAscent=os2.usWinAscent, usWinDescent=os2.usWinDescent, achVendID="TRVX")
    builder.setupPost()
    builder.setupHead(unitsPerEm=units_per_em, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    builder.save(str(output_path))
    return len(mapping), len(icons)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, type=pathlib.Path,
                        help="Google's Material Icons Outlined font (.woff2, .otf or .ttf)")
    parser.add_argument("--map", default=ICON_DIR / "code_points.tsv", type=pathlib.Path,
                        help="code point -> icon name list (default: %(default)s)")
    parser.add_argument("--output", default=ICON_DIR / "MaterialIcons-Regular.ttf", type=pathlib.Path,
                        help="the font to write (default: %(default)s)")
    args = parser.parse_args()
    codes, icons = build(args.source, args.map, args.output)
    print(f"{args.output}: {codes} code points, {icons} distinct icons")


if __name__ == "__main__":
    main()
