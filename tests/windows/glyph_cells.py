#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Whether a row of text in a screenshot is legible: its glyphs, cut apart at
# the blank columns between them, are the expected count, differ from one
# another, and none is an empty box (a font without the script draws the
# same hollow rectangle for every character).
#
# usage: glyph_cells.py IMAGE.pgm COUNT   (a crop of one text row, dark ink on
# a light ground, as ImageMagick writes it: convert IN -crop ... pgm:OUT)
import sys


def read_pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    if fields[0] != b"P5" or int(fields[3]) > 255:
        sys.exit(f"{path}: not an 8-bit binary PGM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[at:at + w * h]
    return w, h, [[pixels[y * w + x] < 128 for x in range(w)] for y in range(h)]


def cells(w, h, ink):
    columns = [any(ink[y][x] for y in range(h)) for x in range(w)]
    runs, x = [], 0
    while x < w:
        if not columns[x]:
            x += 1
            continue
        start = x
        while x < w and columns[x]:
            x += 1
        # A gap of a column or two is inside a glyph (the parts of a syllable).
        if runs and start - runs[-1][1] <= 2:
            runs[-1] = (runs[-1][0], x)
        else:
            runs.append((start, x))
    out = []
    for x0, x1 in runs:
        rows = [y for y in range(h) if any(ink[y][x0:x1])]
        y0, y1 = rows[0], rows[-1] + 1
        out.append([row[x0:x1] for row in ink[y0:y1]])
    return out


def hollow_box(g):
    h, w = len(g), len(g[0])
    if w < 4 or h < 4:
        return False
    edge = [g[0][x] for x in range(w)] + [g[-1][x] for x in range(w)] + \
           [g[y][0] for y in range(h)] + [g[y][-1] for y in range(h)]
    inside = [g[y][x] for y in range(2, h - 2) for x in range(2, w - 2)]
    return sum(edge) >= 0.9 * len(edge) and sum(inside) <= 0.1 * max(1, len(inside))


def main():
    w, h, ink = read_pgm(sys.argv[1])
    want = int(sys.argv[2])
    glyphs = cells(w, h, ink)
    problems = []
    if len(glyphs) != want:
        problems.append(f"{len(glyphs)} glyphs where {want} were expected")
    boxes = [i for i, g in enumerate(glyphs) if hollow_box(g)]
    if boxes:
        problems.append(f"glyphs {boxes} are empty boxes")
    same = [(i, j) for i in range(len(glyphs)) for j in range(i + 1, len(glyphs)) if glyphs[i] == glyphs[j]]
    if same:
        problems.append(f"glyphs {same} are alike")
    if problems:
        print("; ".join(problems))
        return 1
    print(f"{len(glyphs)} glyphs, all different, none an empty box")
    return 0


sys.exit(main())
