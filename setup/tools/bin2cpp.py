#!/usr/bin/env python3
"""Turns the game archive into a C++ source that defines kz::payload().

usage: bin2cpp.py IN.zip OUT.cpp
"""
import os
import sys


def main(argv):
    if len(argv) != 3:
        sys.stderr.write('kullanım: bin2cpp.py GİRDİ ÇIKTI.cpp\n')
        return 1
    with open(argv[1], 'rb') as f:
        data = f.read()
    lines = []
    for i in range(0, len(data), 24):
        lines.append(','.join(str(b) for b in data[i:i + 24]) + ',')
    body = '\n'.join(lines)
    src = (
        '// Generated from the game folder at build time; do not edit.\n'
        '#include "payload.h"\n\n'
        'namespace kz {\n'
        'namespace {\n'
        'alignas(16) const uint8_t kPayload[] = {\n' + body + '\n0};\n'
        '}  // namespace\n\n'
        'ByteView payload() { return {kPayload, %d}; }\n\n'
        '}  // namespace kz\n' % len(data))
    tmp = argv[2] + '.tmp'
    with open(tmp, 'w') as f:
        f.write(src)
    os.replace(tmp, argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
