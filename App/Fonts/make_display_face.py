#!/usr/bin/python3
"""Builds the menu's display face, a heavy geometric stroke face the project draws itself.

Each glyph is a few polylines on a 4 x 6 grid (baseline 0, cap height 6); every segment becomes a thick
quadrilateral and every vertex an octagon, so joints and ends come out evenly rounded. Lower case is drawn as
small capitals. The face is named as the menu screens ask for it: family "Overlock", style "Black", full name
"Overlock Black", PostScript name "Overlock-Black".

Usage: make_display_face.py <output.ttf>
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNIT = 115  # font units per grid step
HALF = 64  # half the stroke width: a black weight
SIDE = 70  # side bearing
SMALL = 0.74  # small capitals' height

O = [(1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0)]
P = [(0, 0), (0, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]
S = [(4, 5), (3, 6), (1, 6), (0, 5), (0, 4), (1, 3), (3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]
DOT = [(2, 0), (2, 0)]


def ring(cx, cy, r):
    """A small closed loop, as the per cent sign's marks are drawn."""
    return [(cx + r * math.cos(k * math.pi / 4), cy + r * math.sin(k * math.pi / 4)) for k in range(9)]


STROKES = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(0.9, 2.5), (3.1, 2.5)]],
    "B": [[(0, 3.2), (0, 6), (3, 6), (4, 5), (4, 4.2), (3, 3.2), (0, 3.2), (0, 0), (3, 0), (4, 1), (4, 2.2), (3, 3.2)]],
    "C": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3), (3, 3)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3), (3, 3)]],
    "G": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (2.5, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 6), (3, 6)], [(1, 0), (3, 0)]],
    "J": [[(4, 6), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (0, 2.5)], [(1.4, 3.6), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 3), (4, 6), (4, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": [O],
    "P": [P],
    "Q": [O, [(2.5, 1.5), (4, 0)]],
    "R": [P, [(2, 3), (4, 0)]],
    "S": [S],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 1), (1, 0), (3, 0), (4, 1), (4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (1, 0), (2, 4), (3, 0), (4, 6)]],
    "X": [[(0, 0), (4, 6)], [(0, 6), (4, 0)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
    "0": [O, [(1.2, 1.5), (2.8, 4.5)]],
    "1": [[(1, 5), (2, 6), (2, 0)], [(1, 0), (3, 0)]],
    "2": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (0, 0), (4, 0)]],
    "3": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (1.5, 3)], [(3, 3), (4, 2), (4, 1), (3, 0), (1, 0), (0, 1)]],
    "4": [[(3, 0), (3, 6), (0, 2), (4, 2)]],
    "5": [[(4, 6), (0, 6), (0, 3.5), (3, 3.5), (4, 2.5), (4, 1), (3, 0), (0, 0)]],
    "6": [[(4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2.5), (3, 3.5), (0, 3.5)]],
    "7": [[(0, 6), (4, 6), (1.5, 0)]],
    "8": [[(1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3)]],
    "9": [[(4, 3.5), (1, 3.5), (0, 4.5), (0, 5), (1, 6), (3, 6), (4, 5), (4, 1), (3, 0), (1, 0), (0, 1)]],
    ".": [DOT],
    ",": [[(2, 0.2), (1.5, -1)]],
    ":": [DOT, [(2, 3.5), (2, 3.5)]],
    ";": [[(2, 0.2), (1.5, -1)], [(2, 3.5), (2, 3.5)]],
    "!": [[(2, 6), (2, 2)], DOT],
    "?": [[(0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (2, 3), (2, 2)], DOT],
    "'": [[(2, 6), (2, 4.5)]],
    '"': [[(1.3, 6), (1.3, 4.5)], [(2.7, 6), (2.7, 4.5)]],
    "-": [[(1, 3), (3, 3)]],
    "+": [[(0.5, 3), (3.5, 3)], [(2, 1.5), (2, 4.5)]],
    "/": [[(0.5, 0), (3.5, 6)]],
    "(": [[(3, 7), (2, 6), (1.5, 3), (2, 0), (3, -1)]],
    ")": [[(1, 7), (2, 6), (2.5, 3), (2, 0), (1, -1)]],
    "%": [[(0.4, 0), (3.6, 6)], ring(0.9, 5.0, 0.9), ring(3.1, 1.0, 0.9)],
    "&": [[(4, 0), (1, 4), (1, 5), (2, 6), (3, 5), (3, 4.5), (0, 2), (0, 1), (1, 0), (2.5, 0), (4, 2)]],
    "#": [[(1.3, 0), (1.7, 6)], [(2.7, 0), (3.1, 6)], [(0.3, 2), (4, 2)], [(0.3, 4), (4, 4)]],
    "_": [[(0, -1), (4, -1)]],
    "·": [[(2, 3), (2, 3)]],
    "…": [[(0, 0), (0, 0)], [(2, 0), (2, 0)], [(4, 0), (4, 0)]],
    "❯": [[(1, 5.5), (3.2, 3), (1, 0.5)]],
}

# Accents over (or under) a letter's strokes, for the Latin letters names and places use.
ACCENTS = {
    "grave": [[(1.3, 8), (2.5, 7)]],
    "acute": [[(1.5, 7), (2.7, 8)]],
    "circumflex": [[(1, 7), (2, 8), (3, 7)]],
    "tilde": [[(0.8, 7.1), (1.6, 7.8), (2.4, 7.2), (3.2, 7.9)]],
    "diaeresis": [[(1.2, 7.5), (1.2, 7.5)], [(2.8, 7.5), (2.8, 7.5)]],
    "ring": [[(2, 7), (1.4, 7.5), (2, 8.1), (2.6, 7.5), (2, 7)]],
    "caron": [[(1, 8), (2, 7), (3, 8)]],
    "cedilla": [[(2, 0), (2.3, -0.7), (1.5, -1.2)]],
    "slash": [[(0, 0), (4, 6)]],
}
ACCENTED = {
    "À": ("A", "grave"), "Á": ("A", "acute"), "Â": ("A", "circumflex"), "Ã": ("A", "tilde"), "Ä": ("A", "diaeresis"),
    "Å": ("A", "ring"), "Ç": ("C", "cedilla"), "È": ("E", "grave"), "É": ("E", "acute"), "Ê": ("E", "circumflex"),
    "Ë": ("E", "diaeresis"), "Ì": ("I", "grave"), "Í": ("I", "acute"), "Î": ("I", "circumflex"), "Ï": ("I", "diaeresis"),
    "Ñ": ("N", "tilde"), "Ò": ("O", "grave"), "Ó": ("O", "acute"), "Ô": ("O", "circumflex"), "Õ": ("O", "tilde"),
    "Ö": ("O", "diaeresis"), "Ø": ("O", "slash"), "Ù": ("U", "grave"), "Ú": ("U", "acute"), "Û": ("U", "circumflex"),
    "Ü": ("U", "diaeresis"), "Ý": ("Y", "acute"), "Ÿ": ("Y", "diaeresis"), "Č": ("C", "caron"), "Ě": ("E", "caron"),
    "Ř": ("R", "caron"), "Š": ("S", "caron"), "Ž": ("Z", "caron"),
}
for _letter, (_base, _accent) in ACCENTED.items():
    STROKES[_letter] = STROKES[_base] + ACCENTS[_accent]


def octagon(pen, x, y, r):
    points = [(x + r * math.cos(math.pi / 8 + k * math.pi / 4), y + r * math.sin(math.pi / 8 + k * math.pi / 4)) for k in range(8)]
    contour(pen, list(reversed(points)))


def contour(pen, points):
    pen.moveTo(tuple(round(c) for c in points[0]))
    for p in points[1:]:
        pen.lineTo(tuple(round(c) for c in p))
    pen.closePath()


def segment(pen, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    if length < 1:
        return
    nx, ny = -dy / length * HALF, dx / length * HALF
    # Clockwise, as TrueType wants outer contours.
    contour(pen, [(a[0] - nx, a[1] - ny), (a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny)])


def extent(strokes):
    """The grid columns a glyph's strokes span; figures keep the full grid so that counts line up."""
    xs = [p[0] for line in strokes for p in line]
    return min(xs), max(xs)


def glyph(strokes, scale, left):
    pen = TTGlyphPen(None)
    place = lambda p: (SIDE + HALF + (p[0] - left) * UNIT * scale, p[1] * UNIT * scale)
    for line in strokes:
        points = [place(p) for p in line]
        for a, b in zip(points, points[1:]):
            segment(pen, a, b)
        for p in points:
            octagon(pen, p[0], p[1], HALF * 1.04)
    return pen.glyph()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    order, cmap, glyphs, metrics = [".notdef", "space"], {32: "space"}, {}, {}
    notdef = TTGlyphPen(None)
    contour(notdef, [(SIDE, 0), (SIDE, 690), (SIDE + 450, 690), (SIDE + 450, 0)])
    glyphs[".notdef"] = notdef.glyph()
    metrics[".notdef"] = (SIDE * 2 + 450, SIDE)
    glyphs["space"] = TTGlyphPen(None).glyph()
    metrics["space"] = (300, 0)
    # A letter or a mark is as wide as its ink, so a narrow one ("I", ".") leaves no gap after it.
    width = lambda span, scale: round(2 * SIDE + 2 * HALF + span * UNIT * scale)
    for char, strokes in STROKES.items():
        left, right = (0, 4) if char.isdigit() else extent(strokes)
        name = "uni%04X" % ord(char)
        order.append(name)
        cmap[ord(char)] = name
        glyphs[name] = glyph(strokes, 1.0, left)
        metrics[name] = (width(right - left, 1.0), SIDE)
        if char.isalpha():
            small = "uni%04X" % ord(char.lower())
            order.append(small)
            cmap[ord(char.lower())] = small
            glyphs[small] = glyph(strokes, SMALL, left)
            metrics[small] = (width(right - left, SMALL), SIDE)
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=900, descent=-250)
    builder.setupNameTable({"familyName": "Overlock", "styleName": "Black", "uniqueFontIdentifier": "Overlock-Black menu face", "fullName": "Overlock Black", "psName": "Overlock-Black", "version": "Version 1.000"})
    builder.setupOS2(usWeightClass=900, sTypoAscender=900, sTypoDescender=-250, sTypoLineGap=0, usWinAscent=900, usWinDescent=250, fsSelection=0x40)
    builder.setupPost()
    builder.save(sys.argv[1])


if __name__ == "__main__":
    main()
