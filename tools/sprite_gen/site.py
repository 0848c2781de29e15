#!/usr/bin/env python3
"""Sprites of the construction site (scene 5): ground, road layers, quarry, loads, the dump
body of truck 2 with its ram and ladder, the main work button, backgrounds and the houses.

Usage: python3 tools/sprite_gen/site.py [assets/sprites]   then tools/make_sprite_manifest
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *  # noqa: E402,F401,F403

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")

SAND = "#F2C46B"
GRASS = "#7FD36B"
SNOW = "#F4F8FF"
DUSK = "#F7A26B"
OUT_ = {}


def put(name, w, h, els):
    OUT_["site/" + name] = doc(w, h, render(els))


# ------------------------------------------------------------------ ground and road
def ground():
    w, h = 2000, 360
    els = [rect(-10, 20, w + 20, h + 10, 0, MUD, sw=0),
           rect(-10, 6, w + 20, 16, 0, GRASS, sw=0),
           rect(-10, 22, w + 20, 64, 0, "#C28A55", sw=0),
           line(-10, 22, w + 10, 22, sw=6), line(-10, 86, w + 10, 86, sw=4)]
    # Strata and pebbles below the lane.
    els.append(path(f"M-10 210 Q500 170 1000 215 Q1500 255 {w + 10} 205 L{w + 10} {h + 10} L-10 {h + 10} Z",
                    [(-10, 170), (w + 10, h + 10)], "#95592F", sw=0))
    for i in range(22):
        x = 40 + i * 91
        y = 130 + (i * 53) % 200
        els.append(ellipse(x, y, 16 + (i % 3) * 6, 10, STEEL if i % 4 == 0 else CREAM, sw=4,
                           opacity=None if i % 4 == 0 else 0.5))
    for i in range(9):
        x = 110 + i * 230
        els += [line(x, 12, x - 8, -2, sw=5, stroke="#3E9E4A"), line(x + 10, 12, x + 14, -6, sw=5, stroke="#3E9E4A")]
    put("ground", w, h + 10, els)


def road():
    w, h = 2000, 70
    els = [rect(-10, 6, w + 20, 58, 0, TYRE, sw=0), line(-10, 6, w + 10, 6, sw=6),
           line(-10, 64, w + 10, 64, sw=6)]
    for i in range(14):
        els.append(rect(30 + i * 145, 29, 80, 12, 6, SUN, sw=0))
    put("road", w, h, els)


def layer(name, fill, dots):
    w, h = 1000, 60
    els = [rect(4, 8, w - 8, 46, 20, fill)]
    for i in range(16):
        x = 40 + i * 60
        els.append(circle(x, 30 + (i % 3) * 6, 9, dots, sw=4) if dots else
                   ellipse(x, 34, 12, 5, INK, sw=0, opacity=0.16))
    put(name, w, h, els)


def patch():
    put("cleared_patch", 300, 50, [ellipse(150, 25, 144, 19, "#D9A36B", sw=0),
                                    ellipse(110, 22, 60, 6, CLOUD, sw=0, opacity=0.35)])


def pit():
    w, h = 520, 200
    put("pit", w, h, [rpoly([(10, 14), (510, 14), (440, 190), (80, 190)], 24, "#7A4A2A"),
                      sh(rect(90, 120, 340, 56, 20)), line(40, 16, 480, 16, sw=6)])


def rail():
    w, h = 300, 60
    els = [rect(6, 18, 288, 12, 6, STEEL, sw=4), rect(6, 40, 288, 10, 5, STEEL, sw=4)]
    for i in range(5):
        els.insert(0, rect(20 + i * 58, 8, 26, 48, 6, MUD, sw=4))
    put("rail", w, h, els)


# ------------------------------------------------------------------ quarry
def quarry():
    w, h = 1900, 520
    els = [rpoly([(0, 520), (0, 180), (220, 60), (420, 150), (640, 40), (900, 170), (1140, 70),
                  (1380, 190), (1620, 60), (1900, 200), (1900, 520)], 30, "#C9A27A"),
           rpoly([(0, 520), (0, 330), (300, 250), (700, 320), (1000, 260), (1400, 330), (1900, 280),
                  (1900, 520)], 30, "#B58A60")]
    for x, r in ((300, 40), (820, 30), (1300, 46), (1650, 28)):
        els.append(ellipse(x, 520 - r * 0.7, r * 1.3, r * 0.8, STEEL, sw=5))
    put("quarry", w, h, els)


def planks():
    els = []
    for i in range(4):
        els.append(rect(10 + (i % 2) * 16, 14 + i * 34, 300, 30, 10, "#D7A15C"))
    els.append(rect(40, 150, 26, 40, 6, TYRE, sw=4))
    els.append(rect(250, 150, 26, 40, 6, TYRE, sw=4))
    put("planks", 340, 200, els)


# ------------------------------------------------------------------ loads
def heap(name, fill, w, h, bumps):
    els = [path(f"M10 {h - 10} Q{w * 0.2} {h * 0.2} {w / 2} 14 Q{w * 0.8} {h * 0.2} {w - 10} {h - 10} Z",
                [(10, 14), (w - 10, h - 10)], fill)]
    for x, y, r in bumps:
        els.append(circle(x, y, r, fill if fill != SAND else "#E0AE52", sw=4))
    els.append(hl(w * 0.32, 30, w * 0.25, 10))
    put(name, w, h, els)


def stones(name, w, h):
    els = []
    pts = [(0.18, 0.7, 0.17), (0.42, 0.72, 0.2), (0.7, 0.7, 0.18), (0.3, 0.42, 0.16),
           (0.58, 0.4, 0.17), (0.46, 0.2, 0.13), (0.86, 0.76, 0.12)]
    for i, (x, y, r) in enumerate(pts):
        els.append(circle(x * w, y * h, r * h, STEEL if i % 2 else CONCRETE))
    put(name, w, h, els)


def cement():
    w, h = 130, 150
    els = [rpoly([(14, 30), (116, 30), (122, 140), (8, 140)], 16, CREAM),
           rect(30, 10, 70, 28, 10, CREAM), rect(24, 70, 82, 36, 10, SKY, sw=4),
           sh(rect(14, 112, 102, 22, 8))]
    put("cement_sack", w, h, els)


def soil():
    heap("soil_heap", MUD, 460, 240, [(110, 170, 24), (240, 120, 22), (340, 185, 18), (200, 200, 14)])


# ------------------------------------------------------------------ truck 2's tipping body
def dump_body():
    w, h = 270, 110
    els = [rpoly([(8, 12), (262, 12), (252, 100), (18, 100)], 14, TANGERINE),
           line(90, 24, 90, 88, sw=5), line(180, 24, 180, 88, sw=5),
           sh(rect(20, 72, 230, 22, 6)), hl(20, 18, 220, 8)]
    put("dump_body", w, h, els)


def ram():
    put("ram", 40, 150, [rect(8, 6, 24, 138, 10, STEEL), rect(14, 10, 12, 100, 6, CONCRETE, sw=3)])


def ladder():
    els = [line(10, 6, 10, 114, sw=8), line(46, 6, 46, 114, sw=8)]
    for i in range(4):
        els.append(line(10, 20 + i * 28, 46, 20 + i * 28, sw=6))
    for e in els:
        e.stroke = STEEL
    put("ladder", 56, 120, [line(10, 6, 10, 114, sw=12), line(46, 6, 46, 114, sw=12)] + els)


def speed_lines():
    put("speed_lines", 90, 110, [line(14, 20, 76, 20, sw=8), line(30, 55, 80, 55, sw=8),
                                 line(14, 90, 76, 90, sw=8)])


# ------------------------------------------------------------------ main work button
def work_button():
    s = 200; c = s / 2
    els = [circle(c, c + 8, 88, INK, sw=0), circle(c, c, 88, SUN),
           hl(c - 50, c - 70, 100, 14)]
    # A white hammer, tilted: the "work" icon.
    hammer = [rect(c - 13, c - 30, 26, 104, 12, CLOUD),
              rpoly([(c - 58, c - 62), (c + 40, c - 62), (c + 58, c - 44), (c + 40, c - 26), (c - 58, c - 26)],
                    10, CLOUD)]
    for e in hammer:
        e.rot = (-30, c, c)
    els += hammer
    put("work_button", s, s + 10, els)


# ------------------------------------------------------------------ backgrounds
def bg_hills(name, sky_band, hill1, hill2, extra):
    w, h = 1900, 520
    els = [rect(-10, 0, w + 20, h, 0, sky_band, sw=0, deco=True)]
    els.append(path(f"M0 {h} L0 260 Q300 120 600 260 Q900 90 1250 250 Q1550 120 {w} 240 L{w} {h} Z",
                    [(0, 90), (w, h)], hill1))
    els.append(path(f"M0 {h} L0 380 Q400 280 800 380 Q1200 290 1500 370 Q1700 320 {w} 360 L{w} {h} Z",
                    [(0, 280), (w, h)], hill2))
    els += extra
    put(name, w, h, els)


def tree(x, y, pine=False, snow=False):
    if pine:
        els = [rect(x - 8, y - 10, 16, 30, 4, MUD, sw=4),
               rpoly([(x, y - 110), (x + 46, y), (x - 46, y)], 10, SNOW if snow else "#3E9E4A")]
    else:
        els = [rect(x - 9, y - 20, 18, 40, 5, MUD, sw=4), circle(x, y - 50, 40, "#3E9E4A")]
    return els


def building(x, y, w, h, fill, lit):
    els = [rect(x, y - h, w, h, 10, fill)]
    for r in range(int(h / 60)):
        for c in range(int(w / 50)):
            els.append(rect(x + 14 + c * 50, y - h + 18 + r * 60, 24, 28, 6, LAMP if lit else GLASS, sw=4))
    return els


def backgrounds():
    # 0: meadow by day and at sunset.
    trees = sum((tree(x, 330 + (x % 3) * 10) for x in (160, 520, 980, 1420, 1760)), [])
    bg_hills("bg0_a", "#BFE8FF", GRASS, "#5DC952", trees + [circle(1380, 110, 55, SUN)])
    bg_hills("bg0_b", "#FFD9B0", "#9FD66B", "#6CBF52", trees + [circle(300, 150, 70, DUSK)])
    # 1: town by day and in the evening.
    town_day = sum((building(x, 420, w, h, f, False) for x, w, h, f in
                    ((80, 200, 260, CREAM), (330, 160, 340, SKY), (560, 220, 200, BUBBLEGUM),
                     (880, 180, 300, CREAM), (1150, 240, 240, GRAPE), (1480, 170, 320, SKY),
                     (1700, 180, 220, CREAM))), [])
    town_eve = sum((building(x, 420, w, h, f, True) for x, w, h, f in
                    ((80, 200, 260, GRAPE), (330, 160, 340, OCEAN), (560, 220, 200, GRAPE),
                     (880, 180, 300, OCEAN), (1150, 240, 240, GRAPE), (1480, 170, 320, OCEAN),
                     (1700, 180, 220, GRAPE))), [])
    bg_hills("bg1_a", "#BFE8FF", "#9FD66B", "#7FD36B", town_day)
    bg_hills("bg1_b", "#A9B7F0", "#6CBF52", "#5DC952", town_eve + [circle(1600, 80, 40, LAMP)])
    # 2: mountains with pines, green and snowy.
    peaks = [rpoly([(100, 420), (480, 60), (860, 420)], 30, STEEL),
             rpoly([(700, 420), (1150, 20), (1600, 420)], 30, "#A4AFC2"),
             rpoly([(400, 160), (480, 60), (560, 160)], 12, SNOW),
             rpoly([(1050, 130), (1150, 20), (1250, 130)], 12, SNOW)]
    pines = sum((tree(x, 400, True) for x in (140, 360, 700, 1000, 1320, 1650, 1820)), [])
    snowy = sum((tree(x, 400, True, True) for x in (140, 360, 700, 1000, 1320, 1650, 1820)), [])
    bg_hills("bg2_a", "#BFE8FF", "#7FD36B", "#5DC952", peaks + pines)
    bg_hills("bg2_b", "#DDE8F5", SNOW, "#E6EEF8", peaks + snowy)


def rain_drop():
    put("rain_drop", 20, 60, [rect(4, 4, 12, 52, 6, SKY, sw=0)])


# ------------------------------------------------------------------ houses
WALLS = [TOMATO, SKY, LEAF, SUN, GRAPE, TANGERINE, BUBBLEGUM, CREAM]
ROOFS = [OCEAN, TOMATO, MUD, GRAPE, TOMATO, LEAF, SKY, TOMATO]


def house_pieces(i):
    """Pieces of house i+1 in building order: (name, w, h, elements, centre x, centre y)."""
    wall, roof = WALLS[i], ROOFS[i]
    W = 300 + (i % 3) * 30
    H = 200 + (i % 2) * 40
    ps = [("base", W + 40, 50, [rect(6, 6, W + 28, 38, 12, STEEL)], 0, 25)]
    ps.append(("walls", W, H, [rect(6, 6, W - 12, H - 12, 14, wall), sh(rect(14, H - 40, W - 28, 26, 8))],
               0, 50 + H / 2))
    top = 50 + H
    kind = i % 4
    if kind == 0:
        rp = [rpoly([(6, 110), (W / 2 + 30, 6), (W + 54, 110)], 14, roof)]; rh = 116
    elif kind == 1:
        rp = [rect(6, 6, W + 48, 50, 14, roof), rect(40, 50, W - 20, 20, 8, roof)]; rh = 76
    elif kind == 2:
        rp = [path(f"M6 100 Q{(W + 60) / 2} -60 {W + 54} 100 Z", [(6, 10), (W + 54, 100)], roof)]; rh = 106
    else:
        rp = [rpoly([(6, 100), (60, 6), (W, 6), (W + 54, 100)], 14, roof)]; rh = 106
    ps.append(("roof", W + 60, rh, rp, 0, top + rh / 2 - 6))
    dw, dh = 70, 110 + (i % 2) * 10
    dx = -W / 4 + (i % 3) * 20
    ps.append(("door", dw, dh, [rect(6, 6, dw - 12, dh - 12, 12, CREAM if wall != CREAM else MUD),
                                circle(dw - 22, dh / 2, 6, SUN, sw=4)],
               dx, 50 + dh / 2))
    n = 2 if i % 2 == 0 else 3
    ww = 70 * n + 20
    win = []
    for k in range(n):
        win += [rect(8 + k * 70, 8, 56, 56, 10, GLASS), line(36 + k * 70, 12, 36 + k * 70, 60, sw=4)]
    ps.append(("windows", ww, 72, win, W / 6, 50 + H - 70))
    extras = [("chimney", 50, 90, [rect(6, 6, 38, 78, 8, TOMATO if roof != TOMATO else STEEL)],
               W / 3, top + 60),
              ("flag", 60, 110, [line(10, 6, 10, 104, sw=6), rpoly([(10, 8), (54, 24), (10, 40)], 6, SUN)],
               -W / 3, top + rh + 40),
              ("fence", 150, 80, [rect(6, 30, 138, 14, 6, CREAM, sw=4)] +
               [rpoly([(12 + k * 34, 74), (12 + k * 34, 18), (24 + k * 34, 6), (36 + k * 34, 18), (36 + k * 34, 74)],
                      5, CREAM, sw=4) for k in range(4)], -W / 2 - 80, 40),
              ("garage", 120, 130, [rect(6, 6, 108, 118, 12, CONCRETE), line(20, 40, 100, 40, sw=4),
                                    line(20, 70, 100, 70, sw=4), line(20, 100, 100, 100, sw=4)],
               W / 2 + 60, 65)]
    for k in range(i % 4 + (1 if i >= 4 else 0)):
        ps.append(extras[(i + k) % 4])
    return ps


def houses():
    table = []
    for i in range(8):
        entry = []
        for name, w, h, els, cx, cy in house_pieces(i):
            sid = f"house{i + 1}_{name}"
            put(sid, w, h, els)
            entry.append((sid, round(cx / 100, 2), round(cy / 100, 2)))
        table.append(entry)
    return table


def main():
    ground(); road(); patch(); pit(); rail()
    layer("sand_layer", SAND, None)
    layer("gravel_layer", CONCRETE, STEEL)
    quarry(); planks()
    heap("sand_heap", SAND, 230, 130, [(70, 96, 12), (150, 80, 10)])
    heap("sand_load", SAND, 230, 80, [])
    stones("stone_heap", 210, 120)
    stones("stone_load", 230, 80)
    cement(); soil(); dump_body(); ram(); ladder(); speed_lines(); work_button()
    backgrounds(); rain_drop()
    table = houses()
    for rel, text in OUT_.items():
        write(ROOT, rel + ".svg", text)
    # The builder's table of house pieces (sprite, centre from the house's foot, in units).
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "scenes",
                       "site_houses.inc")
    with open(out, "w") as fh:
        fh.write("// Written by tools/sprite_gen/site.py: the pieces of each house in building order,\n"
                 "// each its sprite and its centre from the house's foot, in world units.\n")
        for entry in table:
            fh.write("{" + ", ".join(f'{{"site/{s}", {x}f, {y}f}}' for s, x, y in entry) + "},\n")


if __name__ == "__main__":
    main()
