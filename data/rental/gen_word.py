#!/usr/bin/env python3
"""Regenerates word.txt: every GB2312 Chinese character with its pinyin.

The readings come from ICU's Han to Latin transliteration followed by its
Latin to ASCII step (the `uconv` tool of icu-devtools), so that no tone mark
or other non-ASCII letter is stored. Readings are kept in upper case, the
case of the disc serials. Run by hand when the source changes; the output is
committed so that building the database needs no ICU tools.
"""
import pathlib
import subprocess
import sys


def gb2312_hanzi():
    chars = []
    for hi in range(0xB0, 0xF8):
        for lo in range(0xA1, 0xFF):
            try:
                chars.append(bytes([hi, lo]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def main():
    chars = gb2312_hanzi()
    out = subprocess.run(["uconv", "-x", "Han-Latin; Latin-ASCII"],
                         input="\n".join(chars) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    if len(out) != len(chars):
        sys.exit("gen_word: transliteration changed the line count")
    lines = []
    for ch, reading in zip(chars, out):
        reading = reading.strip().upper()
        if not reading.isascii() or not reading.isalpha():
            sys.exit(f"gen_word: no ASCII reading for {ch!r}: {reading!r}")
        lines.append(f"{ch}\t{reading}\n")
    target = pathlib.Path(__file__).with_name("word.txt")
    target.write_text("".join(lines), encoding="utf-8")
    print(f"gen_word: {len(lines)} characters written to {target}")


if __name__ == "__main__":
    main()
