#!/usr/bin/env python3
# Writes ProportionalDigits.ttf beside this script: a tiny font whose digits
# have widths that all differ ("1" narrow, "8" wide), as the default digits of
# many desktop fonts do, plus a few plain glyphs. Tests load it to show that a
# figure drawn with monospaced digits keeps its width whatever its digits.
# Needs python3-fonttools (only to make the file again; the file is kept).
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS = 1000
ASCENT, DESCENT = 800, 200
# Advance widths of the digits 0-9: every one different.
DIGITS = [560, 300, 520, 540, 600, 500, 580, 460, 640, 590]
OTHERS = {  # character: advance width
    " ": 260, ".": 240, ",": 240, "%": 820, "\u00d7": 560, "\u00b7": 280,
    "a": 520, "c": 480, "h": 540, "m": 800, "t": 340, "p": 540,
    "B": 580, "G": 640, "K": 600, "N": 660, "P": 560, "S": 540, "V": 600,
}


def box(width, height=700):
    pen = TTGlyphPen(None)
    inset = 40
    pen.moveTo((inset, 0))
    pen.lineTo((inset, height))
    pen.lineTo((width - inset, height))
    pen.lineTo((width - inset, 0))
    pen.closePath()
    return pen.glyph()


def main():
    names = [".notdef"]
    cmap, glyphs, metrics = {}, {".notdef": box(500)}, {".notdef": (500, 40)}
    for digit, width in enumerate(DIGITS):
        name = f"digit{digit}"
        names.append(name)
        cmap[ord("0") + digit] = name
        glyphs[name] = box(width)
        metrics[name] = (width, 40)
    for index, (char, width) in enumerate(OTHERS.items()):
        name = f"glyph{index}"
        names.append(name)
        cmap[ord(char)] = name
        glyphs[name] = box(width, 500) if char != " " else TTGlyphPen(None).glyph()
        metrics[name] = (width, 40)

    builder = FontBuilder(UNITS, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({"familyName": "Sketchloom Test Proportional Digits",
                            "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT,
                     usWinDescent=DESCENT, xAvgCharWidth=540)
    builder.setupPost()
    # The same bytes every time the file is made again.
    builder.updateHead(created=0, modified=0)
    builder.save(str(Path(__file__).with_name("ProportionalDigits.ttf")))


if __name__ == "__main__":
    main()
