#!/usr/bin/env python3
"""Draws the simple tab, back and notice pictures of the application frame
(resources/images/*@2x.png). Plain shapes, anti-aliased by supersampling."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")
GREY = (150, 150, 150)
YELLOW = (248, 215, 28)
DARK = (33, 33, 33)
LIGHT = (160, 160, 160)
RED = (235, 64, 52)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(size, layers, samples=4):
    """layers: list of (inside(x, y) -> bool in 0..1 units, colour)."""
    w, h = size
    pixels = [0] * (w * h * 4)
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / w
                    y = (py + (sy + 0.5) / samples) / h
                    for inside, colour in reversed(layers):
                        if inside(x, y):
                            acc[0] += colour[0]
                            acc[1] += colour[1]
                            acc[2] += colour[2]
                            acc[3] += 255
                            break
            n = samples * samples
            a = acc[3] / n
            i = (py * w + px) * 4
            if a > 0:
                pixels[i:i + 4] = [int(acc[0] / (acc[3] / 255)), int(acc[1] / (acc[3] / 255)),
                                   int(acc[2] / (acc[3] / 255)), int(a)]
    return pixels


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def stroke(points, width, closed=False):
    segs = list(zip(points, points[1:] + ([points[0]] if closed else [])))
    return lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= width / 2 for a, b in segs)


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def arc(cx, cy, rx, ry, width, start, end):
    def inside(x, y):
        angle = math.atan2(y - cy, x - cx)
        if not (start <= angle <= end):
            return False
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1) * min(rx, ry) <= width / 2
    return inside


def home(colour):
    return [(stroke([(0.15, 0.5), (0.5, 0.16), (0.85, 0.5)], 0.08), colour),
            (stroke([(0.26, 0.44), (0.26, 0.84), (0.74, 0.84), (0.74, 0.44)], 0.08), colour),
            (stroke([(0.44, 0.84), (0.44, 0.62), (0.56, 0.62), (0.56, 0.84)], 0.07), colour)]


def forum(colour):
    box = [(0.14, 0.2), (0.86, 0.2), (0.86, 0.66), (0.46, 0.66), (0.28, 0.82), (0.3, 0.66), (0.14, 0.66)]
    return [(stroke(box, 0.08, closed=True), colour),
            (stroke([(0.3, 0.38), (0.7, 0.38)], 0.06), colour),
            (stroke([(0.3, 0.5), (0.58, 0.5)], 0.06), colour)]


def me(colour):
    return [(ring(0.5, 0.34, 0.16, 0.08), colour),
            (arc(0.5, 0.88, 0.32, 0.3, 0.08, -math.pi, 0), colour)]


def back(colour):
    return [(stroke([(0.6, 0.2), (0.32, 0.5), (0.6, 0.8)], 0.09), colour)]


def bell(colour, dot):
    layers = [(stroke([(0.24, 0.7), (0.3, 0.6), (0.3, 0.42)], 0.07), colour),
              (stroke([(0.76, 0.7), (0.7, 0.6), (0.7, 0.42)], 0.07), colour),
              (arc(0.5, 0.42, 0.2, 0.2, 0.07, -math.pi, 0), colour),
              (stroke([(0.2, 0.72), (0.8, 0.72)], 0.07), colour),
              (arc(0.5, 0.76, 0.09, 0.09, 0.06, 0, math.pi), colour),
              (disc(0.5, 0.19, 0.05), colour)]
    if dot:
        layers.append((disc(0.78, 0.22, 0.13), RED))
    return layers


PICTURES = {
    "tab_home": ((50, 50), home(GREY)),
    "tab_home_selected": ((50, 50), home(YELLOW)),
    "tab_forum": ((50, 50), forum(GREY)),
    "tab_forum_selected": ((50, 50), forum(YELLOW)),
    "tab_me": ((50, 50), me(GREY)),
    "tab_me_selected": ((50, 50), me(YELLOW)),
    "community_back": ((44, 44), back(DARK)),
    "community_pressed": ((44, 44), back(LIGHT)),
    "pomar_community_notice": ((44, 44), bell(DARK, False)),
    "pomar_community_notice_pressed": ((44, 44), bell(LIGHT, False)),
    "community_newNotice": ((44, 44), bell(DARK, True)),
    "community_newNotice_pressed": ((44, 44), bell(LIGHT, True)),
}

if __name__ == "__main__":
    for name, (size, layers) in PICTURES.items():
        write_png(os.path.join(OUT, name + "@2x.png"), size[0], size[1], render(size, layers))
        print(name)
