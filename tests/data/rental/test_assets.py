"""The icon-menu pictures and the help topic shipped beside the program."""
import html.parser
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[3]
ICONS = ROOT / "data" / "rental" / "icons"
HELP = ROOT / "data" / "rental" / "help" / "vmoravine.chm" / "sysintroduction.htm"
NAMES = ["notes.bmp", "mail.bmp", "calendar.bmp", "computer.bmp",
         "outbox.bmp", "sent.bmp"]


class Assets(unittest.TestCase):
    def test_icons_are_48x48_24bit_uncompressed(self):
        for name in NAMES:
            with self.subTest(name=name):
                data = (ICONS / name).read_bytes()
                magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data)
                (hsize, width, height, planes, bits, compression,
                 image_size) = struct.unpack_from("<IiiHHII", data, 14)
                self.assertEqual(magic, b"BM")
                self.assertEqual(size, len(data))
                self.assertEqual(hsize, 40)
                self.assertEqual((width, height), (48, 48))  # bottom-up
                self.assertEqual((planes, bits, compression), (1, 24, 0))
                self.assertEqual(image_size, 48 * 48 * 3)
                self.assertEqual(offset + image_size, len(data))

    def test_icons_match_their_generator(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([sys.executable, str(ICONS / "gen_icons.py"), tmp],
                           check=True)
            for name in NAMES:
                with self.subTest(name=name):
                    self.assertEqual((pathlib.Path(tmp) / name).read_bytes(),
                                     (ICONS / name).read_bytes())

    def test_help_topic_is_utf8_html(self):
        text = HELP.read_bytes().decode("utf-8")
        html.parser.HTMLParser().feed(text)
        self.assertIn("<title>", text)
        self.assertIn("discrent.ini", text)


if __name__ == "__main__":
    unittest.main()
