#!/usr/bin/env python3
"""Draws the six 48x48 pictures of the main window's icon menu.

The files are 24-bit uncompressed Windows bitmaps (BITMAPINFOHEADER,
bottom-up rows padded to four bytes), written beside this script unless a
folder is given. The drawing is flat shapes on a white background, so the
output is the same on every run.
"""
import pathlib
import struct
import sys

SIZE = 48

WHITE = (255, 255, 255)
BLACK = (40, 40, 40)
GREY = (150, 150, 150)
LIGHT = (235, 235, 235)
PAPER = (255, 250, 225)
BLUE = (50, 100, 200)
SKY = (150, 200, 240)
PALE = (215, 235, 250)
RED = (210, 40, 40)
GREEN = (40, 150, 60)
BROWN = (190, 140, 80)
TAN = (225, 185, 125)


class Canvas:
    def __init__(self, bg=WHITE):
        self.px = [[bg] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Filled rectangle, corners inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0, c)
        self.rect(x0, y1, x1, y1, c)
        self.rect(x0, y0, x0, y1, c)
        self.rect(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, pts, c):
        """Filled polygon by pixel centres (even-odd rule)."""
        n = len(pts)
        for y in range(SIZE):
            cy = y + 0.5
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(SIZE):
                    if a <= x + 0.5 < b:
                        self.set(x, y, c)

    def outline(self, pts, c):
        n = len(pts)
        for i in range(n):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
            self.line(round(ax), round(ay), round(bx), round(by), c)

    def bmp(self):
        row_size = (SIZE * 3 + 3) & ~3
        image = bytearray()
        for y in range(SIZE - 1, -1, -1):  # bottom-up
            row = bytearray()
            for r, g, b in self.px[y]:
                row += bytes((b, g, r))
            row += b"\0" * (row_size - len(row))
            image += row
        offset = 14 + 40
        header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0,
                           len(image), 2835, 2835, 0, 0)
        return header + info + bytes(image)


def notes():
    """A note page with ruled lines and a folded corner."""
    c = Canvas()
    page = [(10, 4), (32, 4), (39, 11), (39, 44), (10, 44)]
    c.polygon(page, PAPER)
    c.outline(page, BLACK)
    c.polygon([(32, 4), (32, 11), (39, 11)], LIGHT)
    c.outline([(32, 4), (32, 11), (39, 11)], BLACK)
    for y in range(16, 41, 5):
        c.rect(14, y, 35, y, BLUE)
    c.rect(17, 12, 17, 41, RED)  # margin line
    return c


def mail():
    """A closed envelope."""
    c = Canvas()
    c.rect(4, 11, 43, 38, PAPER)
    c.frame(4, 11, 43, 38, BLACK)
    c.line(4, 11, 24, 27, BLACK)
    c.line(43, 11, 23, 27, BLACK)
    c.line(4, 38, 18, 23, GREY)
    c.line(43, 38, 29, 23, GREY)
    return c


def calendar():
    """A calendar sheet: red top bar with rings and a grid of days."""
    c = Canvas()
    c.rect(5, 7, 42, 43, WHITE)
    c.rect(5, 7, 42, 15, RED)
    c.frame(5, 7, 42, 43, BLACK)
    for x in (13, 34):
        c.rect(x, 3, x + 1, 10, BLACK)
    # Five columns by four rows of day cells.
    for i in range(6):
        x = 5 + round(i * 37 / 5)
        c.rect(x, 16, x, 43, GREY)
    for j in range(5):
        y = 16 + round(j * 27 / 4)
        c.rect(5, y, 42, y, GREY)
    c.rect(20, 30, 26, 35, BLUE)  # today
    c.frame(5, 7, 42, 43, BLACK)
    return c


def computer():
    """A monitor on a stand."""
    c = Canvas()
    c.rect(4, 5, 43, 33, GREY)
    c.frame(4, 5, 43, 33, BLACK)
    c.rect(8, 9, 39, 29, SKY)
    c.frame(8, 9, 39, 29, BLACK)
    c.rect(11, 12, 24, 13, WHITE)  # a highlight on the screen
    c.rect(11, 12, 12, 19, WHITE)
    c.rect(20, 34, 27, 39, GREY)
    c.polygon([(12, 40), (36, 40), (38, 44), (10, 44)], GREY)
    c.outline([(12, 40), (36, 40), (38, 44), (10, 44)], BLACK)
    c.rect(37, 31, 39, 31, GREEN)  # power light
    return c


def box(c):
    """An open cardboard box at the bottom of the picture."""
    c.rect(7, 26, 40, 44, BROWN)
    c.frame(7, 26, 40, 44, BLACK)
    c.rect(7, 26, 40, 30, TAN)
    c.frame(7, 26, 40, 30, BLACK)
    c.rect(20, 31, 27, 34, TAN)  # label


def outbox():
    """A box with an arrow going up out of it (stock-in)."""
    c = Canvas()
    box(c)
    arrow = [(24, 2), (35, 13), (28, 13), (28, 24), (20, 24), (20, 13), (13, 13)]
    c.polygon(arrow, GREEN)
    c.outline(arrow, BLACK)
    return c


def sent():
    """A paper plane."""
    c = Canvas()
    top = [(3, 22), (44, 6), (17, 28)]
    low = [(17, 28), (44, 6), (30, 41)]
    keel = [(17, 28), (30, 41), (19, 38)]
    c.polygon(top, PALE)
    c.polygon(low, SKY)
    c.polygon(keel, BLUE)
    c.outline(top, BLUE)
    c.outline(low, BLUE)
    c.outline(keel, BLUE)
    return c


PICTURES = {
    "notes.bmp": notes,
    "mail.bmp": mail,
    "calendar.bmp": calendar,
    "computer.bmp": computer,
    "outbox.bmp": outbox,
    "sent.bmp": sent,
}


def main(argv):
    folder = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent
    folder.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        (folder / name).write_bytes(draw().bmp())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
