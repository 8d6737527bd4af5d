#!/usr/bin/env python3
"""Checks that every copy of the product's version and maker agrees with product.txt.

product.txt is the one home of these values. The Windows program's copies are generated from
it by the build; the game keeps its own literals, since it is shipped without a build step.
Each copy given is compared with product.txt:
- the build settings CMake used (--version, --maker, --maker-url): a cached maker address
  from an older product.txt, or one set by hand, disagrees with the game;
- the game (--game, the uygulama folder): its constants VERSION and MAKER_URL, each defined
  once somewhere in js/;
- the generated header (--header): KZ_VERSION, KZ_MAKER, KZ_MAKER_URL;
- a manifest file (--manifest): the assembly identity's version and name, the description;
- a built program (--exe): the version record's fixed file and product versions, FileVersion,
  ProductVersion and CompanyName, and its manifest resource, read as the manifest file is.

usage: check_product.py PRODUCT.txt [--version V] [--maker M] [--maker-url U] [--game DIR]
                        [--header FILE] [--manifest FILE] [--exe PROGRAM.exe]
Prints every disagreement and exits 1, or exits 0 in silence.
"""
import argparse
import glob
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resources  # noqa: E402  (beside this file)


def read_product(path):
    """{key: value} of product.txt; comments and blank lines skipped."""
    values = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#') and '=' in line:
                key, value = line.split('=', 1)
                values[key.strip()] = value.strip()
    return values


def game_constant(game_dir, name):
    """The values that the game's scripts give the constant `name` (`NAME = '...'` or
    `NAME: '...'`), each with the file that gives it."""
    found = []
    pattern = re.compile(r'\b%s\s*[:=]\s*([\'"])(.*?)\1' % re.escape(name))
    for path in sorted(glob.glob(os.path.join(game_dir, 'js', '*.js'))):
        with open(path, encoding='utf-8') as f:
            for m in pattern.finditer(f.read()):
                found.append((m.group(2), os.path.relpath(path, game_dir)))
    return found


def header_define(text, name):
    m = re.search(r'^#define %s "((?:[^"\\]|\\.)*)"' % name, text, re.M)
    return m.group(1).replace('\\"', '"').replace('\\\\', '\\') if m else None


def manifest_fields(xml):
    """(version, name, description) of a manifest's own assembly identity; None where absent."""
    ident = re.search(r'<assembly\b[^>]*>\s*<assemblyIdentity\b([^>]*)>', xml)
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', ident.group(1))) if ident else {}
    desc = re.search(r'<description>([^<]*)</description>', xml)
    return attrs.get('version'), attrs.get('name'), desc.group(1) if desc else None


def check_manifest(xml, where, version4, maker, problems):
    got = manifest_fields(xml)
    want = (version4, maker + '.KipraZunto', 'Kipra Zunto - ' + maker)
    for label, g, w in zip(('version', 'name', 'description'), got, want):
        if g != w:
            problems.append('%s: manifest %s is %r, product.txt gives %r' % (where, label, g, w))


def check_exe(data, where, version, maker, problems):
    res = check_resources.PE(data).resources()
    record = check_resources.version_record(res)
    version4 = version + '.0'
    if record is None:
        problems.append('%s: no single version record' % where)
    else:
        fixed, tables, _ = record
        major, minor, patch = (int(n) for n in version.split('.'))
        ms, ls = (major << 16) | minor, patch << 16
        got = '%d.%d.%d.%d' % (fixed[2] >> 16, fixed[2] & 0xffff, fixed[3] >> 16, fixed[3] & 0xffff)
        if (fixed[2], fixed[3], fixed[4], fixed[5]) != (ms, ls, ms, ls):
            problems.append('%s: fixed file/product version %s, product.txt gives %s'
                            % (where, got, version4))
        strings = dict(kv for table in tables.values() for kv in table)
        for key, want in (('FileVersion', version4), ('ProductVersion', version4),
                          ('CompanyName', maker)):
            if strings.get(key) != want:
                problems.append('%s: version record %s is %r, product.txt gives %r'
                                % (where, key, strings.get(key), want))
    manifest = res.get(check_resources.RT_MANIFEST, {}).get(1)
    if manifest is None:
        problems.append('%s: no manifest resource' % where)
    else:
        check_manifest(manifest.decode('utf-8', 'replace'), where + ' (manifest resource)',
                       version4, maker, problems)


def check(product, version=None, maker=None, maker_url=None, game=None, header=None,
          manifest=None, exe=None, exe_name='program'):
    """Every disagreement with `product` ({version, maker, maker_url}) among the copies given:
    build settings as strings, `header` and `manifest` as text, `exe` as bytes, `game` a folder."""
    problems = []
    want_version, want_maker, want_url = (product.get(k) for k in ('version', 'maker', 'maker_url'))
    if not want_version or not re.fullmatch(r'\d+\.\d+\.\d+', want_version):
        return ['product.txt: version %r is not MAJOR.MINOR.PATCH' % want_version]
    if not want_maker or not want_url:
        return ['product.txt: maker= and maker_url= must both be given']

    for label, got, want in (('version', version, want_version), ('maker', maker, want_maker),
                             ('maker address', maker_url, want_url)):
        if got is not None and got != want:
            problems.append('build settings: %s is %r, product.txt gives %r' % (label, got, want))

    if game is not None:
        for name, want in (('VERSION', want_version), ('MAKER_URL', want_url)):
            found = game_constant(game, name)
            if not found:
                problems.append('game: no constant %s in %s/js' % (name, game))
            for got, path in found:
                if got != want:
                    problems.append('game: %s in %s is %r, product.txt gives %r'
                                    % (name, path, got, want))

    if header is not None:
        for name, want in (('KZ_VERSION', want_version), ('KZ_MAKER', want_maker),
                           ('KZ_MAKER_URL', want_url)):
            got = header_define(header, name)
            if got != want:
                problems.append('header: %s is %r, product.txt gives %r' % (name, got, want))

    if manifest is not None:
        check_manifest(manifest, 'manifest file', want_version + '.0', want_maker, problems)

    if exe is not None:
        try:
            check_exe(exe, exe_name, want_version, want_maker, problems)
        except (ValueError, struct.error, IndexError, StopIteration) as e:
            problems.append('%s: unreadable program file: %s' % (exe_name, e))
    return problems


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('product')
    ap.add_argument('--version')
    ap.add_argument('--maker')
    ap.add_argument('--maker-url')
    ap.add_argument('--game')
    ap.add_argument('--header')
    ap.add_argument('--manifest')
    ap.add_argument('--exe')
    a = ap.parse_args(argv[1:])

    def text(path):
        if path is None:
            return None
        with open(path, encoding='utf-8') as f:
            return f.read()

    exe = None
    if a.exe is not None:
        with open(a.exe, 'rb') as f:
            exe = f.read()
    problems = check(read_product(a.product), a.version, a.maker, a.maker_url, a.game,
                     text(a.header), text(a.manifest), exe, a.exe or 'program')
    for p in problems:
        sys.stderr.write('%s\n' % p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
