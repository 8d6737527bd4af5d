#!/usr/bin/env python3
"""Checks the resources of the built Windows program against what it must carry.

Reads the PE file's resource tree directly (no Windows needed) and checks:
- one icon group, the first and only one, with seven 32-bit images of 16 to
  256 pixels whose bytes are those of the .ico file, each PNG-compressed;
- the manifest resource (id 1) byte for byte equal to the manifest file;
- the version record's fixed part and its Turkish string table.

usage: check_resources.py PROGRAM.exe ICON.ico MANIFEST --version X.Y.Z --maker NAME
                          --legal TEXT --comments TEXT
Prints what is wrong and exits 1, or exits 0 in silence.
"""
import argparse
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
PNG_SIG = b'\x89PNG\r\n\x1a\n'
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


class PE:
    def __init__(self, data):
        self.data = data
        if data[:2] != b'MZ':
            raise ValueError('not a program file (no MZ header)')
        pe = struct.unpack_from('<I', data, 0x3c)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('no PE signature')
        coff = pe + 4
        self.machine, nsec = struct.unpack_from('<HH', data, coff)
        opt_size = struct.unpack_from('<H', data, coff + 16)[0]
        opt = coff + 20
        magic = struct.unpack_from('<H', data, opt)[0]
        if magic != 0x20b:
            raise ValueError('not a 64-bit program (PE32+)')
        self.subsystem = struct.unpack_from('<H', data, opt + 68)[0]
        self.rsrc_rva = struct.unpack_from('<I', data, opt + 112 + 2 * 8)[0]
        self.sections = []
        for i in range(nsec):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, rawptr = struct.unpack_from('<IIII', data, s + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr))

    def at(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError('address outside every section: %#x' % rva)

    def resources(self):
        """{type: {id or name: bytes of the first language}}"""
        base = self.at(self.rsrc_rva)

        def entries(off):
            named, ids = struct.unpack_from('<HH', self.data, base + off + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from('<II', self.data, base + off + 16 + 8 * i)
                if name & 0x80000000:
                    p = base + (name & 0x7fffffff)
                    n = struct.unpack_from('<H', self.data, p)[0]
                    name = self.data[p + 2:p + 2 + 2 * n].decode('utf-16-le')
                yield name, target

        out = {}
        for kind, t in entries(0):
            out[kind] = {}
            for name, n in entries(t & 0x7fffffff):
                _, leaf = next(entries(n & 0x7fffffff))
                rva, size = struct.unpack_from('<II', self.data, base + leaf)
                out[kind][name] = self.data[self.at(rva):self.at(rva) + size]
        return out


def parse_version_node(buf, off=0):
    """One node of a version record: (key, value bytes, text value or None, children)."""
    length, value_len, kind = struct.unpack_from('<HHH', buf, off)
    end = off + length
    p = off + 6
    key_end = p
    while buf[key_end:key_end + 2] != b'\0\0':
        key_end += 2
    key = buf[p:key_end].decode('utf-16-le')
    p = (key_end + 2 + 3) & ~3
    value_bytes = value_len * 2 if kind == 1 else value_len
    value = buf[p:p + value_bytes]
    text = value.decode('utf-16-le').rstrip('\0') if kind == 1 else None
    p = (p + value_bytes + 3) & ~3
    children = []
    while p < end:
        child, p = parse_version_node(buf, p)
        children.append(child)
        p = (p + 3) & ~3
    return (key, value, text, children), end


def version_record(res):
    """The version record of a resource tree: (fixed part as 13 numbers, {table: [(key, text)]},
    translation), or None when there is not exactly one."""
    ver = res.get(RT_VERSION, {})
    if len(ver) != 1:
        return None
    (key, fixed, _, children), _ = parse_version_node(next(iter(ver.values())))
    tables = {}
    translation = None
    for ckey, _, _, sub_children in children:
        if ckey == 'StringFileInfo':
            for tkey, _, _, strings in sub_children:
                tables[tkey] = [(k, t) for k, _, t, _ in strings]
        elif ckey == 'VarFileInfo':
            for vkey, value, _, _ in sub_children:
                if vkey == 'Translation':
                    translation = struct.unpack('<HH', value[:4])
    return struct.unpack_from('<13I', fixed), tables, translation


def check(exe, ico, manifest, version, maker, legal, comments):
    problems = []
    pe = PE(exe)
    if pe.machine != 0x8664:
        problems.append('machine is %#x, not x86-64' % pe.machine)
    if pe.subsystem != 2:
        problems.append('subsystem is %d, not the graphical one (2)' % pe.subsystem)
    res = pe.resources()

    # Icon: the group and its images against the .ico file.
    groups = res.get(RT_GROUP_ICON, {})
    if len(groups) != 1:
        problems.append('expected one icon group, found %d' % len(groups))
    count = struct.unpack_from('<H', ico, 4)[0]
    ico_images = []
    for i in range(count):
        w, h, _, _, planes, bits, size, off = struct.unpack_from('<BBBBHHII', ico, 6 + 16 * i)
        ico_images.append(((w or 256), bits, ico[off:off + size]))
    for name, grp in groups.items():
        n = struct.unpack_from('<H', grp, 4)[0]
        sizes = []
        for i in range(n):
            w, h, _, _, planes, bits, size, rid = struct.unpack_from('<BBBBHHIH', grp, 6 + 14 * i)
            sizes.append(w or 256)
            img = res.get(RT_ICON, {}).get(rid, b'')
            if bits != 32:
                problems.append('icon image %d is %d-bit, not 32-bit' % (i, bits))
            if not img.startswith(PNG_SIG):
                problems.append('icon image %d is not PNG-compressed' % i)
            if i < len(ico_images) and img != ico_images[i][2]:
                problems.append('icon image %d differs from the .ico file' % i)
        if sizes != ICON_SIZES:
            problems.append('icon sizes %s, expected %s' % (sizes, ICON_SIZES))

    # Manifest.
    got = res.get(RT_MANIFEST, {}).get(1)
    if got != manifest:
        problems.append('manifest resource 1 missing or different from the manifest file')

    # Version record.
    record = version_record(res)
    if record is None:
        problems.append('expected one version record, found %d' % len(res.get(RT_VERSION, {})))
        return problems
    fixed, tables, translation = record
    sig, _, fv_ms, fv_ls, pv_ms, pv_ls, mask, flags, os_, ftype, sub = fixed[:11]
    if sig != 0xFEEF04BD:
        problems.append('version record has no fixed part')
    major, minor, patch = (int(n) for n in version.split('.'))
    want_ms, want_ls = (major << 16) | minor, patch << 16
    version4 = version + '.0'
    if (fv_ms, fv_ls, pv_ms, pv_ls) != (want_ms, want_ls, want_ms, want_ls):
        problems.append('file/product version not %s' % version4)
    if flags != 0 or os_ != 0x40004 or ftype != 1:
        problems.append('fixed part: flags %#x, os %#x, type %d' % (flags, os_, ftype))
    want = [
        ('CompanyName', maker),
        ('FileDescription', 'Kipra Zunto - Okuma Yazma Oyunu'),
        ('FileVersion', version4),
        ('InternalName', 'KipraZunto'),
        ('LegalCopyright', legal),
        ('OriginalFilename', 'KipraZunto_Kurulum.exe'),
        ('ProductName', 'Kipra Zunto'),
        ('ProductVersion', version4),
        ('Comments', comments),
    ]
    if list(tables) != ['041F04B0']:
        problems.append('string tables %s, expected only 041F04B0' % list(tables))
    elif tables['041F04B0'] != want:
        problems.append('strings %s, expected %s' % (tables['041F04B0'], want))
    if translation != (0x041F, 0x04B0):
        problems.append('translation %s, expected (0x41f, 0x4b0)' % (translation,))
    return problems


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('exe')
    ap.add_argument('ico')
    ap.add_argument('manifest')
    ap.add_argument('--version', required=True)
    ap.add_argument('--maker', required=True)
    ap.add_argument('--legal', required=True)
    ap.add_argument('--comments', required=True)
    a = ap.parse_args(argv[1:])
    read = lambda p: open(p, 'rb').read()
    try:
        problems = check(read(a.exe), read(a.ico), read(a.manifest), a.version, a.maker,
                         a.legal, a.comments)
    except (ValueError, struct.error, IndexError, StopIteration) as e:
        problems = ['unreadable program file: %s' % e]
    for p in problems:
        sys.stderr.write('%s: %s\n' % (a.exe, p))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
