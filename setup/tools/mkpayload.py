#!/usr/bin/env python3
"""Packs the game folder into the ZIP archive that the setup program carries.

The same tree always gives the same bytes: names are sorted, every timestamp
and attribute is fixed, and nothing of the building machine (owner, time,
file system order) reaches the archive. Hidden files (names beginning with
".") are left out, as they are editor or system leftovers, not part of the game.

usage: mkpayload.py SOURCE_DIR OUT.zip
"""
import os
import sys
import zipfile

# The launcher opens uygulama/index.html of the install folder, whatever the
# source folder is called.
TOP = 'uygulama'
FIXED_TIME = (1980, 1, 1, 0, 0, 0)
UNIX = 3
DIR_ATTRS = (0o040755 << 16) | 0x10  # Unix folder mode, and the DOS folder bit
FILE_ATTRS = 0o100644 << 16


def fail(text):
    sys.stderr.write('mkpayload: ' + text + '\n')
    sys.exit(1)


def member_name(parts):
    name = '/'.join(parts)
    try:
        name.encode('ascii')
    except UnicodeEncodeError:
        fail('ASCII olmayan dosya adı arşive konamaz: ' + name)
    if '\\' in name or ':' in name:
        fail('dosya adında izin verilmeyen karakter var: ' + name)
    return name


def entries(src):
    """Yields (member name, path or None for a folder) in archive order."""
    top = TOP
    yield member_name([top]) + '/', None

    def walk(rel):
        here = os.path.join(src, *rel)
        names = sorted(n for n in os.listdir(here) if not n.startswith('.'))
        for n in names:
            path = os.path.join(here, n)
            if os.path.islink(path):
                fail('bağlantı (symlink) arşive konamaz: ' + path)
            if os.path.isdir(path):
                yield member_name([top] + rel + [n]) + '/', None
                yield from walk(rel + [n])
            elif os.path.isfile(path):
                yield member_name([top] + rel + [n]), path
            else:
                fail('sıradan dosya değil: ' + path)

    yield from walk([])


def build(src, out):
    if not os.path.isdir(src):
        fail('kaynak klasör yok: ' + src)
    # Every name is checked before anything is written, so a refused tree
    # leaves no partial archive behind.
    items = list(entries(src))
    tmp = out + '.tmp'
    with zipfile.ZipFile(tmp, 'w') as zf:
        for name, path in items:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.create_system = UNIX
            if path is None:
                info.compress_type = zipfile.ZIP_STORED
                info.external_attr = DIR_ATTRS
                zf.writestr(info, b'')
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = FILE_ATTRS
                with open(path, 'rb') as f:
                    zf.writestr(info, f.read(), compresslevel=9)
        zf.comment = b''
    # Replace the old archive only when the new one is complete.
    os.replace(tmp, out)


def main(argv):
    if len(argv) != 3:
        fail('kullanım: mkpayload.py KAYNAK_KLASÖR ÇIKTI.zip')
    build(argv[1], argv[2])


if __name__ == '__main__':
    main(sys.argv)
