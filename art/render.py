#!/usr/bin/env python3
"""Renders the artwork into the images the game and the setup program use.

    art/icon.svg      -> uygulama/img/icon.png  (512 x 512)
                      -> uygulama/img/icon.ico  (16, 24, 32, 48, 64, 128, 256; each PNG-compressed)
    art/tarvento.svg  -> uygulama/img/tarvento.png (560 x 138)
    art/icon.svg      -> web/icons/icon-192.png, icon-512.png (the web app's icons)
                      -> web/icons/icon-maskable-512.png (the icon in the middle 80 %
                         of a full sky square, so a round or squircle mask never cuts it)

The rendered files are committed, so building the program needs no renderer;
run this only after changing an SVG. Needs rsvg-convert (Debian: librsvg2-bin).
The output depends only on the SVG and the renderer: no timestamps, no text
chunks, so re-rendering unchanged art leaves the files unchanged.

usage: python3 art/render.py [--check]
  --check  render into memory and fail if a committed image differs
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

ART = os.path.dirname(os.path.abspath(__file__))
IMG = os.path.join(ART, '..', 'uygulama', 'img')
WEB_ICONS = os.path.join(ART, '..', 'web', 'icons')
# The top of the page's sky (--sky1): the splash screen and the maskable icon's margin.
SKY = '#8fd3ff'
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_SIG = b'\x89PNG\r\n\x1a\n'
# Chunks a decoder needs; everything else (text, time, gamma guesses) is dropped.
KEEP = (b'IHDR', b'PLTE', b'tRNS')


def fail(text):
    sys.stderr.write('render: ' + text + '\n')
    sys.exit(1)


def render(svg, width, height, palette=False, source=None):
    exe = shutil.which('rsvg-convert')
    if not exe:
        fail('rsvg-convert yok: apt-get install librsvg2-bin')
    if source is None:
        out = subprocess.run([exe, '-w', str(width), '-h', str(height), '-f', 'png',
                              os.path.join(ART, svg)], check=True, stdout=subprocess.PIPE).stdout
    else:
        out = subprocess.run([exe, '-w', str(width), '-h', str(height), '-f', 'png'],
                             input=source, check=True, stdout=subprocess.PIPE).stdout
    return tighten(out, width, height, palette)


def maskable(svg):
    """The artwork inside the safe zone (the middle 80 %) of a square filled with the sky.

    Launchers cut a maskable icon to a circle or a squircle of their own; whatever
    lies within 40 % of the centre always stays.
    """
    text = open(os.path.join(ART, svg), encoding='utf-8').read()
    inner = re.sub(r'<\?xml[^>]*>', '', text).strip()
    m = re.search(r'viewBox="([^"]+)"', inner)
    if not m or not inner.startswith('<svg'):
        fail(svg + ': viewBox bulunamadı')
    body = inner[inner.index('>') + 1:inner.rindex('</svg>')]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
            '<rect width="512" height="512" fill="%s"/>'
            '<svg x="51.2" y="51.2" width="409.6" height="409.6" viewBox="%s">%s</svg></svg>'
            % (SKY, m.group(1), body)).encode('utf-8')


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def unfilter(raw, width, height, bpp=4):
    stride = width * bpp
    out, prev = bytearray(), bytearray(stride)
    for r in range(height):
        start = r * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                c = prev[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        prev = line
    return bytes(out)


def to_palette(rgba, width, height):
    """An indexed PNG of at most 256 colours.

    Flat artwork has a few hundred to a few thousand colours, nearly all of them
    the handful of fills; the rare ones are anti-aliasing blends, each replaced
    by the closest kept colour (compared premultiplied, so fully transparent
    pixels match whatever their colour bits say).
    """
    counts = {}
    for i in range(0, len(rgba), 4):
        px = rgba[i:i + 4]
        counts[px] = counts.get(px, 0) + 1
    kept = sorted(counts, key=lambda c: (-counts[c], c))[:256]

    def pre(c):
        return (c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3] * 255)

    kept_pre = [pre(c) for c in kept]
    index = {c: i for i, c in enumerate(kept)}
    for c in counts:
        if c not in index:
            p = pre(c)
            index[c] = min(range(len(kept)),
                           key=lambda k: sum((p[j] - kept_pre[k][j]) ** 2 for j in range(4)))
    rows = b''.join(
        b'\0' + bytes(index[rgba[i:i + 4]] for i in range(r * width * 4, (r + 1) * width * 4, 4))
        for r in range(height))
    packed = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    return (PNG_SIG + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0)) +
            chunk(b'PLTE', b''.join(c[:3] for c in kept)) +
            chunk(b'tRNS', bytes(c[3] for c in kept)) +
            chunk(b'IDAT', packed.compress(rows) + packed.flush()) + chunk(b'IEND', b''))


def tighten(png, width, height, palette=False):
    """Keeps the essential chunks and recompresses the image data at the highest level."""
    if not png.startswith(PNG_SIG):
        fail('renderer did not produce a PNG')
    pos, kept, idat, colour = len(PNG_SIG), [], b'', 6
    while pos < len(png):
        (n,) = struct.unpack('>I', png[pos:pos + 4])
        kind, data = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', data[:10])
            # An image with no transparent pixel comes as plain RGB.
            if (w, h) != (width, height) or depth != 8 or colour not in (2, 6):
                fail('unexpected PNG from the renderer: %dx%d depth %d colour %d' % (w, h, depth, colour))
        if kind in KEEP:
            kept.append(chunk(kind, data))
        elif kind == b'IDAT':
            idat += data
    raw = zlib.decompress(idat)
    if palette:
        pixels = unfilter(raw, width, height, 4 if colour == 6 else 3)
        if colour == 2:
            pixels = b''.join(pixels[i:i + 3] + b'\xff' for i in range(0, len(pixels), 3))
        small = to_palette(pixels, width, height)
    packed = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    body = packed.compress(raw) + packed.flush()
    full = PNG_SIG + b''.join(kept) + chunk(b'IDAT', body) + chunk(b'IEND', b'')
    return small if palette and len(small) < len(full) else full


def ico(images):
    """An icon file whose images are stored as PNG, 32-bit colour with alpha."""
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for size, png in images:
        dim = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack('<BBBBHHII', dim, dim, 0, 0, 1, 32, len(png), offset)
        blobs += png
        offset += len(png)
    return head + entries + blobs


def outputs():
    return {
        # The page icon and the logo go into the game archive as they are, so
        # they are reduced to a palette; the icon file keeps 32-bit colour.
        os.path.join(IMG, 'icon.png'): render('icon.svg', 512, 512, palette=True),
        os.path.join(IMG, 'icon.ico'): ico([(s, render('icon.svg', s, s)) for s in ICO_SIZES]),
        os.path.join(IMG, 'tarvento.png'): render('tarvento.svg', 560, 138, palette=True),
        os.path.join(WEB_ICONS, 'icon-192.png'): render('icon.svg', 192, 192, palette=True),
        os.path.join(WEB_ICONS, 'icon-512.png'): render('icon.svg', 512, 512, palette=True),
        os.path.join(WEB_ICONS, 'icon-maskable-512.png'):
            render('icon.svg', 512, 512, palette=True, source=maskable('icon.svg')),
    }


def main(argv):
    check = '--check' in argv[1:]
    stale = []
    for name, data in outputs().items():
        path = os.path.normpath(name)
        old = open(path, 'rb').read() if os.path.exists(path) else None
        if old == data:
            continue
        if check:
            stale.append(os.path.relpath(path, os.path.join(ART, '..')))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path + '.tmp', 'wb') as f:
            f.write(data)
        os.replace(path + '.tmp', path)
        print('%s: %d bytes' % (path, len(data)))
    if stale:
        fail('re-render needed (python3 art/render.py): ' + ', '.join(stale))


if __name__ == '__main__':
    main(sys.argv)
