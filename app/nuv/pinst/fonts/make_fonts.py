#!/usr/bin/env python3
"""Makes the installer's two fonts from the system's font packages.

  make_fonts.py cousine <Cousine-Regular.ttf> <out.ttf>
      Cousine Regular cut down to the Latin letters and punctuation the
      installer's pages can show; its names stay.
  make_fonts.py display <source.ttf> <out.ttf>
      The display face of the welcome page: the source cut down the same way
      and renamed "TarvelBrantis" in every name record that presents the
      font, so none of them carries the source's reserved name; its line
      made low enough for the welcome title (below).

Both outputs are reproducible: the source's time stamps are kept.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Basic Latin, Latin-1, Latin Extended-A, and the common punctuation and
# symbols of Western text.
LATIN = ("U+0020-007E,U+00A0-017F,U+2013-2014,U+2018-201A,U+201C-201E,"
         "U+2020-2022,U+2026,U+2030,U+2039-203A,U+20AC,U+2122")

DISPLAY_NAME = "TarvelBrantis"
# Records that name the font to users and programs; the copyright (0), the
# licence (13, 14) and the makers (8, 9) stay as the source has them.
PRESENTED_IDS = {1: DISPLAY_NAME, 2: "Regular", 3: None, 4: DISPLAY_NAME, 6: DISPLAY_NAME}
DROPPED_IDS = (16, 17, 18, 20, 21, 22, 25)

# The welcome title is a label 50 pixels high set at 48 pixels, and a text
# area lays out only the lines whose ascent and descent (each rounded up to
# whole pixels) add up to less than its height: the source's line (881 and
# 234 per em of 1000, 55 pixels) would leave the title out. These make 49
# pixels and still hold the capitals and digits (782 at most) above the
# baseline.
DISPLAY_ASCENT = 790
DISPLAY_DESCENT = 210


def cut_to_latin(font):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.glyph_names = False
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=subset.parse_unicodes(LATIN))
    subsetter.subset(font)


def rename(font):
    names = font["name"]
    version = names.getDebugName(5) or "Version 1.0"
    for record in list(names.names):
        if record.nameID in DROPPED_IDS:
            names.removeNames(nameID=record.nameID)
    for name_id, text in PRESENTED_IDS.items():
        if text is None:
            text = "%s;%s" % (version.replace("Version ", ""), DISPLAY_NAME)
        names.removeNames(nameID=name_id)
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    names.setName("%s is a Modified Version, cut down to Latin and renamed, of a font licensed "
                  "under the SIL Open Font License, Version 1.1." % DISPLAY_NAME, 10, 3, 1, 0x409)
    # A single regular face.
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0x61) | 0x40
    font["head"].macStyle = 0


def lower_line(font):
    font["hhea"].ascent = DISPLAY_ASCENT
    font["hhea"].descent = -DISPLAY_DESCENT
    font["OS/2"].sTypoAscender = DISPLAY_ASCENT
    font["OS/2"].sTypoDescender = -DISPLAY_DESCENT


def main(argv):
    if len(argv) != 4 or argv[1] not in ("cousine", "display"):
        sys.stderr.write(__doc__)
        return 2
    kind, source, out = argv[1:]
    font = TTFont(source, recalcTimestamp=False)
    cut_to_latin(font)
    if kind == "display":
        rename(font)
        lower_line(font)
    font.save(out + ".tmp")

    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
