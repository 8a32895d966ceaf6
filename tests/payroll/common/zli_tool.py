#!/usr/bin/env python3
"""An independent reader and writer of the compressed format, for the tests.

  zli_tool.py read FILE OUT      prints: indicator-hex segments origlen complen streamlen
                                 and writes the uncompressed bytes to OUT
  zli_tool.py write FILE INDICATOR-HEX DATA [EXTRA-HEX]
                                 writes DATA compressed, the header as the format gives it
"""
import struct
import sys
import zlib

HEADER = 268


def read(path, out):
    raw = open(path, "rb").read()
    if len(raw) < HEADER:
        sys.exit("short file")
    field = raw[:256]
    indicator = field.split(b"\0", 1)[0]
    if b"\0" in field:
        tail = field[len(indicator) + 1:]
        if tail != b" " * len(tail):
            sys.exit("field after the NUL is not blank")
    segments, origlen, complen = struct.unpack("<iii", raw[256:HEADER])
    stream = raw[HEADER:]
    data = zlib.decompress(stream[:complen])
    if len(data) != origlen:
        sys.exit("length field %d, stream holds %d" % (origlen, len(data)))
    open(out, "wb").write(data)
    print(indicator.hex() or "-", segments, origlen, complen, len(stream))


def write(path, indicator_hex, data_path, extra_hex=""):
    indicator = bytes.fromhex(indicator_hex) if indicator_hex != "-" else b""
    data = open(data_path, "rb").read()
    stream = zlib.compress(data)
    field = (indicator + b"\0").ljust(256, b" ")[:256]
    header = field + struct.pack("<iii", 1, len(data), len(stream))
    open(path, "wb").write(header + stream + bytes.fromhex(extra_hex))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2], sys.argv[3])
    else:
        write(*sys.argv[2:])
