#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a 24-bit BMP as a PNG with the very same pixels, as small as it
easily gets while staying cheap to decode: a palette when the picture has
at most 256 colours, else RGB; each row's filter (None, Sub or Up: Average
and Paeth make these pictures no smaller and cost the most to undo) picked
by the usual smallest-sum rule; zlib at level 9.
The browser build carries its pictures this way.

    bmp_to_png.py IN.bmp OUT.png
"""
import struct
import sys
import zlib


def read_bmp24(data):
    if data[:2] != b'BM' or len(data) < 54:
        raise ValueError('not a BMP file')
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from('<iiHHI', data, 18)
    if bits != 24 or compression != 0 or width <= 0 or height == 0:
        raise ValueError('not an uncompressed 24-bit BMP')
    top_down = height < 0
    height = abs(height)
    stride = (width * 3 + 3) & ~3
    if offset + stride * height > len(data):
        raise ValueError('the BMP is cut short')
    rows = []
    for y in range(height):
        at = offset + stride * (y if top_down else height - 1 - y)
        bgr = data[at:at + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3] = bgr[2::3]
        rgb[1::3] = bgr[1::3]
        rgb[2::3] = bgr[0::3]
        rows.append(bytes(rgb))
    return width, height, rows


def filtered(rows, bpp):
    out = bytearray()
    prior = bytes(len(rows[0]))
    for row in rows:
        n = len(row)
        left = bytes(bpp) + row[:-bpp]
        candidates = [
            row,
            bytes((row[i] - left[i]) & 0xFF for i in range(n)),
            bytes((row[i] - prior[i]) & 0xFF for i in range(n)),
        ]
        # The filter whose bytes, read as signed, sum smallest.
        best = min(range(3), key=lambda f: sum(b if b < 128 else 256 - b for b in candidates[f]))
        out.append(best)
        out += candidates[best]
        prior = row
    return bytes(out)


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, rows):
    colours = {}
    for row in rows:
        for i in range(0, len(row), 3):
            colours.setdefault(row[i:i + 3], len(colours))
            if len(colours) > 256:
                break
        if len(colours) > 256:
            break
    header = b'\x89PNG\r\n\x1a\n'
    choices = [header + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
               chunk(b'IDAT', zlib.compress(filtered(rows, 3), 9))]
    if len(colours) <= 256:
        index_rows = [bytes(colours[row[i:i + 3]] for i in range(0, len(row), 3)) for row in rows]
        raw = b''.join(b'\x00' + r for r in index_rows)
        palette = b''.join(sorted(colours, key=colours.get))
        choices.append(header + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0)) +
                       chunk(b'PLTE', palette) + chunk(b'IDAT', zlib.compress(raw, 9)))
    return min(choices, key=len) + chunk(b'IEND', b'')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: bmp_to_png.py IN.bmp OUT.png')
    with open(sys.argv[1], 'rb') as f:
        data = f.read()
    try:
        width, height, rows = read_bmp24(data)
    except ValueError as e:
        sys.exit(f'bmp_to_png.py: {sys.argv[1]}: {e}')
    with open(sys.argv[2], 'wb') as f:
        f.write(png(width, height, rows))


if __name__ == '__main__':
    main()
