# Sprites of the bird-house detour: the wood-cutting bench (boards, saw, cut-line marks) and the
# four bird houses as loose wooden parts, slot outlines, and the assembled house unpainted and
# painted. Usage: python3 birdhouse.py SPRITE_ROOT   (writes SPRITE_ROOT/birdhouse/*.svg)
# The part geometry below is mirrored in src/scenes/birdhouse_art.h (print it with --table).
import math, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib import *
from lib import doc as _doc


def doc(w, h, body):
    return _doc(w, h, "\n".join(body))

PAD = 0.06  # canvas margin around a shape for its outline, units
WOOD = MUD
WOOD_DARK = "#26335C"


def rectp(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def arch(x0, x1, y0, ry, n=14):
    cx, rx = (x0 + x1) / 2, (x1 - x0) / 2
    return [(cx + rx * math.cos(math.pi * i / n), y0 + ry * math.sin(math.pi * i / n))
            for i in range(n + 1)]


# Per house: parts back to front as (name, polygon in units from the house centre, y up, holes),
# and the paint colour of each part.
HOUSES = [
    dict(parts=[
        ("base", rectp(-1.5, -1.7, 1.5, -1.2), []),
        ("front", [(-1.2, -1.2), (1.2, -1.2), (1.2, 0.4), (0, 1.2), (-1.2, 0.4)], [(0, 0, 0.35)]),
        ("roof", [(-1.6, 0.4), (0, 1.7), (1.6, 0.4), (1.25, 0.1), (0, 1.2), (-1.25, 0.1)], []),
    ], paint=dict(base=MUD, front=SUN, roof=TOMATO)),
    dict(parts=[
        ("base", rectp(-1.4, -1.6, 1.4, -1.1), []),
        ("front", [(-1.1, -1.1), (1.1, -1.1), (1.1, 1.15), (-1.1, 0.85)], [(0, 0.05, 0.35)]),
        ("roof", [(-1.5, 0.78), (1.5, 1.2), (1.5, 1.6), (-1.5, 1.18)], []),
    ], paint=dict(base=MUD, front=LEAF, roof=SKY)),
    dict(parts=[
        ("base", rectp(-1.1, -2.0, 1.1, -1.5), []),
        ("front", rectp(-0.8, -1.5, 0.8, 1.1), [(0, 0.3, 0.3)]),
        ("roof", [(-1.1, 0.95), (1.1, 0.95), (0, 2.3)], []),
        ("perch", rectp(-0.5, -0.36, 0.5, -0.14), []),
    ], paint=dict(base=MUD, front=GRAPE, roof=SUN, perch=TOMATO)),
    dict(parts=[
        ("base", rectp(-1.7, -1.55, 1.7, -1.05), []),
        ("chimney", rectp(0.62, 1.15, 1.18, 2.05), []),
        ("front", rectp(-1.5, -1.05, 1.5, 0.65), [(-0.7, -0.15, 0.28), (0.7, -0.15, 0.28)]),
        ("roof", [(1.7, 0.55)] + arch(-1.7, 1.7, 0.55, 1.2)[1:-1] + [(-1.7, 0.55)], []),
    ], paint=dict(base=MUD, chimney=TOMATO, front=SKY, roof=TANGERINE)),
]


def bbox(pts):
    xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


class Canvas:
    """Maps house units (y up) to the pixels of a canvas around box (x0, y0, x1, y1)."""

    def __init__(self, box):
        self.x0, self.y1 = box[0] - PAD, box[3] + PAD
        self.w = round((box[2] - box[0] + 2 * PAD) * 100)
        self.h = round((box[3] - box[1] + 2 * PAD) * 100)

    def p(self, x, y):
        return ((x - self.x0) * 100, (self.y1 - y) * 100)

    def doc(self, body):
        return doc(self.w, self.h, body)


def spans(pts, y):
    """Inside stretches of a polygon along the row y, as (x0, x1) pairs."""
    xs = []
    for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
        if (ay <= y < by) or (by <= y < ay):
            xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
    xs.sort()
    return list(zip(xs[0::2], xs[1::2]))


def part_svg(cv, poly, holes, fill, mode):
    pts = [cv.p(x, y) for x, y in poly]
    r = 10 if len(poly) < 8 else 4
    if mode == "outline":
        out = [rpoly(pts, r, SIL_FILL, stroke=SIL_EDGE).svg()]
        out += [circle(*cv.p(hx, hy), hr * 100, INK, sw=0, opacity=0.25).svg() for hx, hy, hr in holes]
        return out
    out = [rpoly(pts, r, fill).svg()]
    x0, y0, x1, y1 = bbox(pts)
    if mode == "wood":
        # Grain: a few soft lines along the board, kept inside the shape.
        n = max(1, int((y1 - y0) / 40))
        for i in range(n):
            y = y0 + (y1 - y0) * (i + 0.5) / n
            for a, b in spans(pts, y):
                if b - a > 40:
                    out.append(line(a + 18, y, b - 18, y, sw=4, opacity=0.16).svg())
    else:
        # Shadow along the lower part, highlight near the top.
        out.append(rect(x0 + 12, y1 - 22, max(8, x1 - x0 - 24), 10, 5, INK, sw=0, opacity=0.16).svg())
    for hx, hy, hr in holes:
        cx, cy = cv.p(hx, hy)
        out.append(circle(cx, cy, hr * 100, INK, sw=0).svg())
    # Highlight near the top, inside the shape.
    hy = y0 + min(22, (y1 - y0) * 0.3)
    for a, b in spans(pts, hy)[:1]:
        if b - a > 30:
            out.append(rect(a + 12, hy - 4, max(8, (b - a - 24) * 0.45), 8, 4, CLOUD, sw=0,
                            opacity=0.45).svg())
    return out


def house_sprites():
    out, table = {}, []
    for n, h in enumerate(HOUSES, 1):
        allpts = [p for _, poly, _ in h["parts"] for p in poly]
        hb = bbox(allpts)
        hc = Canvas(hb)
        plain, painted = [], []
        rows = []
        for name, poly, holes in h["parts"]:
            b = bbox(poly)
            cv = Canvas(b)
            key = f"birdhouse/house{n}_{name}"
            out[key] = cv.doc(part_svg(cv, poly, holes, WOOD, "wood"))
            out[key + "_outline"] = cv.doc(part_svg(cv, poly, holes, None, "outline"))
            plain += part_svg(hc, poly, holes, WOOD, "wood")
            painted += part_svg(hc, poly, holes, h["paint"][name], "paint")
            rows.append((name, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, b[2] - b[0], b[3] - b[1]))
        out[f"birdhouse/house{n}_plain"] = hc.doc(plain)
        out[f"birdhouse/house{n}_painted"] = hc.doc(painted)
        table.append((rows, ((hb[0] + hb[2]) / 2, (hb[1] + hb[3]) / 2, hb[2] - hb[0], hb[3] - hb[1])))
    return out, table


def bench_sprites():
    s = {}
    # A board of raw wood, 3.9 x 2.9 units.
    W, H = 390, 290
    b = [rect(6, 6, W - 12, H - 12, 14, WOOD).svg()]
    for i in range(1, 5):
        y = 6 + (H - 12) * i / 5
        b.append(line(24, y, W - 24, y + (6 if i % 2 else -6), sw=4, opacity=0.16).svg())
    b.append(rect(22, 16, 150, 10, 5, CLOUD, sw=0, opacity=0.4).svg())
    s["birdhouse/board"] = doc(W, H, b)
    # The workbench top, 18 x 8.6 units, light planks with seams.
    W, H = 1800, 860
    t = [rect(6, 6, W - 12, H - 12, 24, CREAM).svg()]
    for i in range(1, 6):
        y = 6 + (H - 12) * i / 6
        t.append(line(30, y, W - 30, y, sw=6, opacity=0.16).svg())
    for x, y in ((300, 80), (1100, 230), (620, 520), (1500, 660), (200, 700)):
        t.append(ellipse(x, y, 40, 14, INK, sw=0, opacity=0.08).svg())
    t.append(rect(6, H - 46, W - 12, 40, 16, INK, sw=0, opacity=0.16).svg())
    s["birdhouse/workbench"] = doc(W, H, t)
    # The hand saw, 1.9 x 0.9 units, teeth along the bottom, handle on the left.
    W, H = 190, 90
    blade = rpoly([(58, 14), (182, 34), (182, 70), (58, 70)], 8, CONCRETE)
    teeth = polyline([(58 + 12 * i, 70 + (8 if i % 2 else 0)) for i in range(11)], sw=4)
    handle = rpoly([(8, 12), (66, 12), (66, 80), (8, 80)], 16, TOMATO)
    grip = rect(24, 30, 24, 30, 10, CLOUD, sw=5)
    s["birdhouse/saw"] = doc(W, H, [blade.svg(), teeth.svg(),
                                     rect(80, 40, 80, 8, 4, CLOUD, sw=0, opacity=0.6).svg(),
                                     handle.svg(), grip.svg()])
    # Start marker of a cut line: a target ring, 0.76 units.
    s["birdhouse/cut_marker"] = doc(76, 76, [circle(38, 38, 32, TOMATO).svg(),
                                             circle(38, 38, 16, CLOUD, sw=5).svg(),
                                             circle(38, 38, 6, INK, sw=0).svg()])
    # End node of a cut line, 0.3 units.
    s["birdhouse/cut_end"] = doc(30, 30, [circle(15, 15, 10, CLOUD, sw=5).svg()])
    # Dashes of a cut line, white (tinted in the scene), 3 x 0.16 units.
    d = [rect(4 + 30 * i, 2, 18, 12, 6, CLOUD, sw=0).svg() for i in range(10)]
    s["birdhouse/cut_dash"] = doc(300, 16, d)
    return s


def main():
    if "--table" in sys.argv:
        _, table = house_sprites()
        for n, (rows, hb) in enumerate(table):
            print(f"// house {n}: box centre ({hb[0]:.3f}, {hb[1]:.3f}) size ({hb[2]:.3f}, {hb[3]:.3f})")
            for name, cx, cy, w, h in rows:
                print(f'  {{"{name}", {{{cx:g}f, {cy:g}f}}, {{{w:g}f, {h:g}f}}}},')
        return
    root = sys.argv[1]
    sprites, _ = house_sprites()
    sprites.update(bench_sprites())
    for k, v in sprites.items():
        write(root, k + ".svg", v)


if __name__ == "__main__":
    main()
