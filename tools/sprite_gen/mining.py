# Sprites of the mining scene: the quarry and the dig field, rocks, the two shovels, dig spots,
# mud heaps, the cover shown while the phases change, and their particles.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *

STONE = "#A9B3C4"
DARK_STONE = "#7E879A"
SOIL = "#C58A55"
GRASS = "#5DC952"


def quarry_bg():
    W, H = 1900, 1120
    els = [rect(0, 0, W, H, 0, "#BDEBFF", sw=0)]
    # The back wall in three rounded strata.
    els.append(rpoly([(-20, 120), (300, 60), (700, 110), (1100, 50), (1500, 100), (1920, 70),
                      (1920, 1000), (-20, 1000)], 40, "#C9B79C"))
    els.append(rpoly([(-20, 380), (400, 330), (900, 390), (1300, 320), (1920, 370),
                      (1920, 1000), (-20, 1000)], 40, "#B7A385"))
    els.append(rpoly([(-20, 650), (500, 610), (1000, 660), (1500, 600), (1920, 640),
                      (1920, 1000), (-20, 1000)], 40, "#A58F70"))
    for x, y, w in ((180, 250, 120), (820, 240, 160), (1500, 230, 110), (420, 520, 140),
                    (1180, 500, 170), (1700, 520, 100), (260, 800, 150), (1400, 790, 120)):
        els.append(polyline([(x, y), (x + w * 0.4, y + 30), (x + w, y + 10)], sw=5))
    # A wooden beam frame of the mine entrance on the left.
    els.append(rect(60, 430, 40, 570, 10, MUD))
    els.append(rect(300, 430, 40, 570, 10, MUD))
    els.append(rect(40, 400, 320, 50, 14, MUD))
    els.append(rect(100, 450, 200, 550, 10, "#5B4A3A", sw=0))
    els.append(circle(200, 470, 20, LAMP, sw=4))
    # The quarry floor.
    els.append(rpoly([(-20, 960), (600, 930), (1300, 950), (1920, 925), (1920, 1140), (-20, 1140)],
                     30, SOIL))
    els.append(sh(rect(0, 1040, W, 80, 0)))
    for x, y, r in ((150, 1000, 16), (520, 1060, 12), (980, 990, 18), (1350, 1050, 14),
                    (1760, 1000, 16)):
        els.append(ellipse(x, y, r * 1.4, r, STONE, sw=4))
    return doc(W, H, render(els))


def dig_bg():
    W, H = 1900, 1120
    els = [rect(0, 0, W, H, 0, "#BDEBFF", sw=0)]
    els.append(rpoly([(-20, 330), (400, 240), (800, 300), (1200, 220), (1600, 280), (1920, 240),
                      (1920, 600), (-20, 600)], 60, "#8FDB7F"))
    # A fence along the far edge of the field.
    for i in range(11):
        x = 60 + i * 180
        els.append(rect(x, 330, 26, 130, 8, CREAM, sw=5))
    els.append(rect(40, 360, 1840, 22, 8, CREAM, sw=5))
    els.append(rect(40, 410, 1840, 22, 8, CREAM, sw=5))
    els.append(rpoly([(-20, 450), (500, 420), (1000, 460), (1500, 430), (1920, 450),
                      (1920, 1140), (-20, 1140)], 40, SOIL))
    els.append(sh(rpoly([(-20, 900), (700, 870), (1400, 900), (1920, 880), (1920, 1140),
                         (-20, 1140)], 30)))
    for x, y in ((120, 560), (520, 700), (900, 560), (1300, 720), (1700, 600), (300, 960),
                 (1100, 980), (1600, 950)):
        els.append(polyline([(x, y), (x + 10, y - 28), (x + 20, y), (x + 30, y - 22), (x + 40, y)],
                            sw=5, fill=GRASS))
    for x, y, r in ((700, 620, 12), (1500, 820, 14), (220, 820, 12), (1000, 860, 10)):
        els.append(ellipse(x, y, r * 1.4, r, STONE, sw=4))
    return doc(W, H, render(els))


def rock_sprite(kind):
    W, H = 140, 124
    shapes = {
        1: [(14, 70), (30, 22), (78, 8), (122, 34), (130, 88), (92, 116), (34, 112)],
        2: [(10, 82), (22, 36), (62, 12), (112, 20), (132, 66), (114, 110), (50, 116)],
        3: [(16, 60), (48, 14), (100, 12), (128, 56), (118, 104), (66, 118), (22, 104)],
    }[kind]
    fill = {1: STONE, 2: DARK_STONE, 3: "#B9A58E"}[kind]
    els = [rpoly(shapes, 18, fill)]
    els.append(sh(rpoly([(20, 92), (120, 84), (112, 108), (40, 112)], 14)))
    els.append(hl(40, 26, 44, 12))
    els.append(polyline([(60, 50), (76, 66), (70, 84)], sw=5))
    for x, y in ((96, 48), (44, 76)):
        els.append(rpoly([(x, y - 10), (x + 10, y), (x, y + 10), (x - 10, y)], 4, SUN, sw=4))
    return doc(W, H, render(els))


def shovel(mud):
    # Drawn upright around the canvas centre, then leant: the rock shovel's blade to the lower
    # left, the mud shovel's to the lower right.
    W, H = 170, 240
    cx, cy = W / 2, H / 2
    a = 25 if not mud else -28
    grip = TOMATO if not mud else LEAF
    blade = STEEL if not mud else TANGERINE
    parts = []
    parts.append((rpoly([(cx - 9, 34), (cx + 9, 34), (cx + 9, 150), (cx - 9, 150)], 8, MUD), None))
    parts.append((rpoly([(cx - 30, 14), (cx + 30, 14), (cx + 30, 40), (cx - 30, 40)], 12, grip),
                  None))
    if mud:
        bl = [(cx - 38, 140), (cx + 38, 140), (cx + 38, 190, 20), (cx, 226, 24), (cx - 38, 190, 20)]
    else:
        bl = [(cx - 42, 136), (cx + 42, 136), (cx + 36, 200, 14), (cx, 226, 10), (cx - 36, 200, 14)]
    parts.append((rpoly(bl, 12, blade), None))
    parts.append((rect(cx - 14, 128, 28, 26, 8, STEEL, sw=5), None))
    out = []
    for el, _ in parts:
        out.append(El(el.tag, el.geom, el.bb, el.fill, sw=el.sw, stroke=el.stroke,
                      rot=(a, cx, cy)))
    out.append(El("rect", {"x": cx - 26, "y": 150, "width": 14, "height": 50, "rx": 7, "ry": 7},
                  (cx - 26, 150, cx - 12, 200), CLOUD, sw=0, opacity=0.45, rot=(a, cx, cy)))
    return doc(W, H, render(out))


def dig_hole():
    W, H = 240, 140
    els = [ellipse(120, 72, 108, 60, "#7A4A28")]
    els.append(ellipse(120, 80, 84, 42, INK, sw=0, opacity=0.55))
    els.append(ellipse(120, 86, 60, 26, INK, sw=0, opacity=0.35))
    return doc(W, H, render(els))


def dig_mark():
    W, H = 200, 130
    els = [ellipse(100, 65, 90, 54, CLOUD, sw=6, opacity=0.35)]
    els.append(rect(40, 55, 120, 22, 11, TOMATO, sw=5, rot=(28, 100, 66)))
    els.append(rect(40, 55, 120, 22, 11, TOMATO, sw=5, rot=(-28, 100, 66)))
    return doc(W, H, render(els))


def mud_heap():
    W, H = 240, 150
    els = [rpoly([(12, 136), (40, 70), (90, 26), (150, 22), (204, 64), (228, 136)], 30, MUD)]
    els.append(sh(rpoly([(20, 136), (220, 136), (210, 110), (30, 110)], 10)))
    els.append(hl(84, 42, 56, 14))
    for x, y, r in ((70, 96, 14), (150, 84, 12), (118, 112, 10)):
        els.append(circle(x, y, r, "#8E5A32", sw=4))
    return doc(W, H, render(els))


def cover():
    W, H = 1900, 1120
    els = [rect(0, 0, W, H, 0, SUN, sw=0)]
    cx, cy = 950, 600
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = math.radians(i * 22.5 + 11)
        pts = [(cx, cy), (cx + 1400 * math.cos(a0), cy + 1400 * math.sin(a0)),
               (cx + 1400 * math.cos(a1), cy + 1400 * math.sin(a1))]
        els.append(polyline(pts, sw=0, closed=True, fill=TANGERINE, opacity=0.35, deco=True))
    els.append(ellipse(cx, cy + 190, 330, 60, INK, sw=0, opacity=0.16))
    els.append(rpoly([(cx - 260, cy + 180), (cx - 200, cy - 40), (cx - 40, cy - 150),
                      (cx + 150, cy - 110), (cx + 270, cy + 30), (cx + 230, cy + 180)], 50, MUD))
    els.append(hl(cx - 120, cy - 90, 140, 24))
    for x, y, r in ((cx - 90, cy + 40, 30), (cx + 90, cy + 10, 26), (cx, cy + 120, 22)):
        els.append(circle(x, y, r, "#8E5A32", sw=5))
    for x, y, s in ((cx - 420, cy - 200, 60), (cx + 430, cy - 230, 70), (cx + 360, cy + 200, 46),
                    (cx - 380, cy + 190, 50)):
        els.append(rpoly(star_pts(x, y, s, s * 0.48), 8, CLOUD))
    return doc(W, H, render(els))


def chip():
    return doc(30, 30, render([polyline([(4, 14), (14, 3), (27, 10), (22, 26), (8, 25)], sw=0,
                                        closed=True, fill=STONE)]))


def clod():
    return doc(30, 30, render([circle(15, 15, 12, MUD, sw=0)]))


def make_mining(root):
    write(root, "mining/quarry_bg.svg", quarry_bg())
    write(root, "mining/dig_bg.svg", dig_bg())
    for k in (1, 2, 3):
        write(root, f"mining/rock{k}.svg", rock_sprite(k))
    write(root, "mining/shovel.svg", shovel(False))
    write(root, "mining/shovel2.svg", shovel(True))
    write(root, "mining/dig_hole.svg", dig_hole())
    write(root, "mining/dig_mark.svg", dig_mark())
    write(root, "mining/mud_heap.svg", mud_heap())
    write(root, "mining/cover.svg", cover())
    write(root, "mining/chip.svg", chip())
    write(root, "mining/clod.svg", clod())


if __name__ == "__main__":
    make_mining(sys.argv[1] if len(sys.argv) > 1 else "out")
