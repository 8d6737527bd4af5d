#!/usr/bin/env python3
"""The agreement check of the version and the maker notices each copy that differs.

Each case starts from copies that agree (the real manifest template, a header and a game
folder in a scratch directory), changes one copy, and expects the problem to name that copy.
"""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tools'))
import check_product  # noqa: E402

PRODUCT = {'version': '1.1.0', 'maker': 'Tarvento', 'maker_url': 'https://www.tarvento.com'}
HEADER = ('#define KZ_VERSION "1.1.0"\n#define KZ_MAKER "Tarvento"\n'
          '#define KZ_MAKER_URL "https://www.tarvento.com"\n')
PARENT_JS = ("  const VERSION = '1.1.0';\n  const MAKER_URL = 'https://www.tarvento.com';\n"
             "  const about = ' sürüm ' + VERSION;\n")


def manifest(version4='1.1.0.0', maker='Tarvento'):
    with open(os.path.join(HERE, '..', 'res', 'KipraZunto.manifest.in'), encoding='utf-8') as f:
        return f.read().replace('@KZ_VERSION4@', version4).replace('@KZ_MAKER@', maker)


class AgreementCheck(unittest.TestCase):
    def run_check(self, product=PRODUCT, settings=None, scripts=None, header=HEADER,
                  manifest_text=None):
        settings = settings or {}
        with tempfile.TemporaryDirectory() as game:
            os.mkdir(os.path.join(game, 'js'))
            for name, text in (scripts if scripts is not None else {'parent.js': PARENT_JS}).items():
                with open(os.path.join(game, 'js', name), 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_product.check(
                product, settings.get('version', '1.1.0'), settings.get('maker', 'Tarvento'),
                settings.get('maker_url', 'https://www.tarvento.com'), game, header,
                manifest_text if manifest_text is not None else manifest())

    def test_copies_that_agree_pass(self):
        self.assertEqual(self.run_check(), [])
        # The constants may live in any of the game's scripts.
        moved = {'parent.js': "const about = ' sürüm ' + KZ.ui.VERSION;\n",
                 'ui.js': "  VERSION: '1.1.0',\n  MAKER_URL: \"https://www.tarvento.com\",\n"}
        self.assertEqual(self.run_check(scripts=moved), [])

    def test_each_differing_copy_is_named(self):
        cases = [
            ('game version', dict(scripts={'parent.js': PARENT_JS.replace("'1.1.0'", "'1.2.0'")}),
             "game: VERSION in js/parent.js is '1.2.0'"),
            ('game address', dict(scripts={'parent.js': PARENT_JS.replace('www.', '')}),
             'game: MAKER_URL in js/parent.js'),
            ('game constant gone', dict(scripts={'parent.js': PARENT_JS.replace('MAKER_URL', 'URL')}),
             'game: no constant MAKER_URL'),
            ('second game copy', dict(scripts={'parent.js': PARENT_JS,
                                               'app.js': "const VERSION = '1.0.9';\n"}),
             "game: VERSION in js/app.js is '1.0.9'"),
            ('build version', dict(settings={'version': '1.1.1'}),
             "build settings: version is '1.1.1'"),
            ('stale cached address', dict(settings={'maker_url': 'https://tarvento.example'}),
             'build settings: maker address'),
            ('header version', dict(header=HEADER.replace('"1.1.0"', '"1.1"')),
             "header: KZ_VERSION is '1.1'"),
            ('header maker', dict(header=HEADER.replace('"Tarvento"', '"Tarvent"')),
             "header: KZ_MAKER is 'Tarvent'"),
            ('manifest version', dict(manifest_text=manifest(version4='1.0.0.0')),
             "manifest file: manifest version is '1.0.0.0'"),
            ('manifest maker', dict(manifest_text=manifest(maker='Other')),
             "manifest file: manifest name is 'Other.KipraZunto'"),
            ('product file itself', dict(product=dict(PRODUCT, version='1.1')),
             "product.txt: version '1.1' is not MAJOR.MINOR.PATCH"),
        ]
        for label, change, expected in cases:
            with self.subTest(label):
                problems = self.run_check(**change)
                self.assertTrue(any(expected in p for p in problems), problems)


if __name__ == '__main__':
    unittest.main()
