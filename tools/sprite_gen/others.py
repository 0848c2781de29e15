from lib import *
from vehicles import Vehicle, PAD


# ------------------------------------------------------------------ train
def make_train():
    e = Vehicle("train_engine", "train", 480, 300, OCEAN, 40, SUN)
    e.sx = 0
    wy = 252; e.wheels = [(100, wy), (210, wy), (340, wy)]
    base = [rect(6, 204, 24, 26, 8, STEEL),
            rect(20, 192, 420, 44, 14, TOMATO), hl(34, 198, 380, 7),
            rpoly([(432, 196, 6), (474, 246, 6), (432, 246, 6)], fill=SUN),
            line(440, 212, 440, 240, sw=5), line(452, 226, 452, 240, sw=5)]
    e.part("train_base", base)
    boiler = [rect(150, 100, 272, 98, 40, OCEAN),
              sh(rect(160, 162, 252, 30, 12)), hl(176, 110, 200, 9),
              rect(214, 100, 22, 98, 0, SUN, sw=4), rect(320, 100, 22, 98, 0, SUN, sw=4),
              rect(404, 94, 28, 110, 12, STEEL),
              rect(258, 72, 52, 40, 18, SUN),
              circle(418, 84, 16, CREAM, role="headlight", sw=5)]
    e.part("train_boiler", boiler)
    e.part("train_chimney", [rpoly([(332, 104), (332, 58), (316, 34), (398, 34), (382, 58), (382, 104)], 10, TYRE),
                             rect(306, 14, 102, 26, 13, TOMATO), hl(320, 20, 60, 7)])
    e.part("train_cab", [rect(10, 44, 186, 30, 15, OCEAN),
                         rpoly([(28, 198), (28, 64), (176, 64), (176, 198)], 12, TOMATO),
                         rect(56, 88, 92, 60, 14, GLASS, role="window"),
                         line(112, 98, 94, 138, sw=7, stroke=CLOUD, deco=True, opacity=0.7),
                         sh(rect(32, 168, 140, 26, 6)), hl(24, 49, 150, 7),
                         circle(50, 176, 7, SUN, sw=0), circle(154, 176, 7, SUN, sw=0)])
    w = Vehicle("train_wagon", "train", 380, 240, LEAF, 40, SUN)
    w.sx = 0
    w.wheels = [(100, 192), (280, 192)]
    w.part("train_wagon", [rect(6, 146, 24, 26, 8, STEEL), rect(350, 146, 24, 26, 8, STEEL),
                           rect(20, 136, 340, 40, 14, TOMATO),
                           rpoly([(30, 146), (22, 44), (358, 44), (350, 146)], 12, LEAF),
                           rect(14, 34, 352, 22, 11, SUN), sh(rect(36, 118, 308, 24, 6)),
                           line(84, 62, 86, 130, sw=5), line(190, 62, 190, 130, sw=5), line(296, 62, 294, 130, sw=5),
                           hl(26, 39, 300, 6)])
    return e, w


def train_wheel():
    r = 40; s = int(2 * r + 2 * OUT + 2); c = s / 2
    els = [circle(c, c, r, TOMATO)]
    els.append(circle(c, c, r - 9, None, sw=4, stroke=INK))
    for i in range(6):
        a = math.radians(i * 60)
        els.append(line(c, c, c + math.cos(a) * (r - 10), c + math.sin(a) * (r - 10), sw=7))
    els.append(circle(c, c, 12, SUN, sw=5))
    els.append(circle(c + r * 0.55, c, 6, CREAM, sw=3))  # crank pin: shows the spin
    return doc(s, s, render(els))


# ------------------------------------------------------------------ driver
def face(cx, cy, happy=False):
    els = []
    for dx in (-13, 13):
        if happy:
            els.append(path(f"M{cx + dx - 8} {cy + 2} Q{cx + dx} {cy - 10} {cx + dx + 8} {cy + 2}",
                            [(cx + dx - 8, cy - 10), (cx + dx + 8, cy + 2)], None, sw=5))
        else:
            els.append(ellipse(cx + dx, cy, 6.5, 9, INK, sw=0))
            els.append(circle(cx + dx + 2, cy - 3, 2.8, CLOUD, sw=0))
    els += [ellipse(cx - 22, cy + 14, 7, 5, BUBBLEGUM, sw=0, opacity=0.8),
            ellipse(cx + 22, cy + 14, 7, 5, BUBBLEGUM, sw=0, opacity=0.8)]
    if happy:
        els.append(path(f"M{cx - 11} {cy + 14} Q{cx} {cy + 34} {cx + 11} {cy + 14} Z",
                        [(cx - 11, cy + 14), (cx + 11, cy + 30)], TOMATO, sw=4))
    else:
        els.append(path(f"M{cx - 9} {cy + 16} Q{cx} {cy + 25} {cx + 9} {cy + 16}",
                        [(cx - 9, cy + 16), (cx + 9, cy + 25)], None, sw=5))
    return els


def hat(cx, top):
    r = 36
    return [path(f"M{cx - r} {top + r} A{r} {r} 0 0 1 {cx + r} {top + r} Z", [(cx - r, top), (cx + r, top + r)], SUN),
            rect(cx - 6, top + 2, 12, r - 4, 6, CLOUD, sw=0, opacity=0.55),
            rect(cx - r - 10, top + r - 6, 2 * r + 20, 14, 7, SUN)]


def driver(jump=False):
    W, H = (130, 180) if jump else (110, 170)
    cx = W / 2
    els = []
    y0 = 0 if jump else 4
    if jump:
        # arms up
        for s in (-1, 1):
            els.append(line(cx + s * 20, y0 + 104, cx + s * 46, y0 + 72, sw=20, stroke=INK))
            els.append(line(cx + s * 20, y0 + 104, cx + s * 46, y0 + 72, sw=10, stroke=TANGERINE))
            els.append(circle(cx + s * 48, y0 + 66, 10, PEACH, sw=5))
        # tucked legs
        for s in (-1, 1):
            els.append(path(f"M{cx + s * 12} {y0 + 128} L{cx + s * 26} {y0 + 146} L{cx + s * 16} {y0 + 160}",
                            [(cx - 26, y0 + 128), (cx + 26, y0 + 160)], None, sw=24, stroke=INK))
            els.append(path(f"M{cx + s * 12} {y0 + 128} L{cx + s * 26} {y0 + 146} L{cx + s * 16} {y0 + 160}",
                            [(cx - 26, y0 + 128), (cx + 26, y0 + 160)], None, sw=13, stroke=OCEAN))
            els.append(rect(cx + s * 16 - 14 + s * 4, y0 + 156, 28, 16, 8, TYRE, sw=5))
    else:
        for s in (-1, 1):
            els.append(rect(cx + s * 12 - 9, y0 + 120, 18, 30, 8, OCEAN, sw=5))
            els.append(rect(cx + s * 13 - 14 + s * 3, y0 + 144, 28, 16, 8, TYRE, sw=5))
        for s in (-1, 1):
            els.append(line(cx + s * 24, y0 + 96, cx + s * 34, y0 + 120, sw=20, stroke=INK))
            els.append(line(cx + s * 24, y0 + 96, cx + s * 34, y0 + 120, sw=10, stroke=TANGERINE))
            els.append(circle(cx + s * 35, y0 + 124, 9, PEACH, sw=5))
    # body: overalls with safety vest
    els.append(rpoly([(cx - 26, y0 + 132), (cx - 28, y0 + 94), (cx + 28, y0 + 94), (cx + 26, y0 + 132)], 12, OCEAN))
    els.append(rpoly([(cx - 28, y0 + 118), (cx - 28, y0 + 94), (cx + 28, y0 + 94), (cx + 28, y0 + 118)], 10, TANGERINE))
    els.append(rect(cx - 27, y0 + 104, 54, 8, 0, CLOUD, sw=0, opacity=0.8))
    els.append(rect(cx - 8, y0 + 116, 16, 12, 4, SKY, sw=4))
    # head
    hy = y0 + 62
    els.append(circle(cx, hy, 34, PEACH))
    els += face(cx, hy + 8, happy=jump)
    els += hat(cx, hy - 42)
    return doc(W, H, render(els))


# ------------------------------------------------------------------ curtain
def clip_poly(poly, x0, y0, x1, y1):
    def clip(pts, inside, inter):
        out = []
        for i in range(len(pts)):
            a, b = pts[i - 1], pts[i]
            if inside(b):
                if not inside(a):
                    out.append(inter(a, b))
                out.append(b)
            elif inside(a):
                out.append(inter(a, b))
        return out
    def ix(x):
        return lambda a, b: (x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]))
    def iy(y):
        return lambda a, b: (a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]), y)
    p = poly
    for ins, it in ((lambda q: q[0] >= x0, ix(x0)), (lambda q: q[0] <= x1, ix(x1)),
                    (lambda q: q[1] >= y0, iy(y0)), (lambda q: q[1] <= y1, iy(y1))):
        if not p:
            break
        p = clip(p, ins, it)
    return p


def stripes(x0, y0, x1, y1, period, color, phase=0, sign=1):
    els = []
    h = y1 - y0
    k = -int((h + 2 * period) / period) - 2
    while True:
        c = k * period + phase
        if c > (x1 - x0) + h + period:
            break
        # band between u=c and u=c+period/2 where u = x + sign*y (relative to x0,y0... global x)
        if sign > 0:
            band = [(c - (y0), y0), (c + period / 2 - y0, y0), (c + period / 2 - y1, y1), (c - y1, y1)]
        else:
            band = [(c + y0, y0), (c + period / 2 + y0, y0), (c + period / 2 + y1, y1), (c + y1, y1)]
        p = clip_poly(band, x0, y0, x1, y1)
        if len(p) >= 3:
            els.append(polyline(p, closed=True, fill=color, sw=0))
        k += 1
    return els


def curtain(alt=False):
    W, H = 445, 1000
    base, band = (SUN, INK) if not alt else (CLOUD, SKY)
    els = [rect(0, 0, W, H, 0, base, sw=0)]
    els += stripes(0, 0, W, H, 89, band if not alt else band, sign=1 if not alt else -1)
    if alt:
        for i, (x, y) in enumerate(((110, 160), (330, 330), (120, 520), (320, 700), (150, 870))):
            els.append(rpoly(star_pts(x, y, 44, 22), 5, SUN, sw=6))
    # panel rails top and bottom, bolts
    rail = TANGERINE if not alt else OCEAN
    els += [rect(-10, 0, W + 20, 46, 0, rail), rect(-10, H - 46, W + 20, 46, 0, rail)]
    for x in (40, W - 40):
        els += [circle(x, 23, 10, CONCRETE, sw=5), circle(x, H - 23, 10, CONCRETE, sw=5)]
    els += [rect(-10, 40, W + 20, 8, 0, INK, sw=0, opacity=0.25), rect(-10, H - 48, W + 20, 8, 0, INK, sw=0, opacity=0.25)]
    return doc(W, H, render(els))


# ------------------------------------------------------------------ UI
def button_base(size, color, lip=True):
    c = size / 2
    r = c - 12
    els = []
    if lip:
        els.append(circle(c, c + 6, r, INK, sw=6))
    els.append(circle(c, c, r, color))
    els.append(path(f"M{f(c - r * 0.62)} {f(c - r * 0.45)} Q{f(c)} {f(c - r * 0.95)} {f(c + r * 0.62)} {f(c - r * 0.45)}",
                    [(c - r, c - r), (c + r, c)], None, sw=9, stroke=CLOUD, deco=True, opacity=0.45))
    return els, c, r


def icon_stroke(d, pts, w=16):
    """Chunky white stroke icon with navy rim."""
    return [path(d, pts, None, sw=w + 10, stroke=INK), path(d, pts, None, sw=w, stroke=CLOUD)]


def gear(cx, cy, ro, ri, teeth=8, hole=12, color=CLOUD, hole_col=SKY):
    pts = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        for da, rr in ((-0.3, ri), (-0.19, ro), (0.19, ro), (0.3, ri)):
            pts.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    return [rpoly(pts, 4, color, sw=5), circle(cx, cy, hole, hole_col, sw=5)]


def slash(c, r):
    d = f"M{f(c - r * 0.6)} {f(c - r * 0.6)} L{f(c + r * 0.6)} {f(c + r * 0.6)}"
    pts = [(c - r, c - r), (c + r, c + r)]
    return [path(d, pts, None, sw=26, stroke=INK), path(d, pts, None, sw=14, stroke=TOMATO)]


def note_icon(c, s=1.0):
    els = []
    x1, x2, yt, yb = c - 20 * s, c + 20 * s, c - 26 * s, c + 14 * s
    els.append(polyline([(x1, yb), (x1, yt), (x2, yt - 8 * s), (x2, yb - 8 * s)], sw=20, stroke=INK))
    els.append(polyline([(x1, yb), (x1, yt), (x2, yt - 8 * s), (x2, yb - 8 * s)], sw=9, stroke=CLOUD))
    for x, y in ((x1 - 8 * s, yb + 2 * s), (x2 - 8 * s, yb - 6 * s)):
        els.append(ellipse(x, y, 13 * s, 10 * s, CLOUD, sw=5))
    return els


def speaker_icon(c, waves=True):
    els = [rpoly([(c - 34, c - 12), (c - 18, c - 12), (c + 2, c - 30), (c + 2, c + 30), (c - 18, c + 12), (c - 34, c + 12)], 5, CLOUD, sw=5)]
    if waves:
        for rr in (16, 30):
            d = f"M{f(c + 8 + rr * 0.5)} {f(c - rr * 0.87)} A{rr} {rr} 0 0 1 {f(c + 8 + rr * 0.5)} {f(c + rr * 0.87)}"
            els += icon_stroke(d, [(c + 8, c - rr), (c + 8 + rr, c + rr)], 7)
    return els


def phone_icon(c, buzz=True):
    els = [rect(c - 17, c - 30, 34, 60, 10, CLOUD, sw=5), rect(c - 9, c - 20, 18, 32, 4, SKY, sw=0),
           circle(c, c + 21, 4, INK, sw=0)]
    if buzz:
        for s in (-1, 1):
            x = c + s * 30
            pts = [(x, c - 22), (x + s * 8, c - 11), (x, c), (x + s * 8, c + 11), (x, c + 22)]
            els.append(polyline(pts, sw=15, stroke=INK)); els.append(polyline(pts, sw=6, stroke=CLOUD))
    return els


def ui_sprites():
    S = {}
    els, c, r = button_base(130, SKY)
    S["ui/settings_button"] = doc(130, 130, render(els + gear(c, c, 40, 29, 8, 12)))
    # panel
    W, H = 900, 700
    p = [rect(10, 22, W - 20, H - 32, 60, INK, sw=6),
         rect(10, 10, W - 20, H - 32, 60, CREAM),
         rpoly([(13, 120, 0), (13, 13, 57), (W - 13, 13, 57), (W - 13, 120, 0)], fill=SUN, sw=0)]
    p += stripes(13, 120, W - 13, 156, 60, INK, phase=0)
    p = p[:3] + [rect(13, 120, W - 26, 36, 0, TANGERINE, sw=0)] + p[3:]
    p += [line(13, 120, W - 13, 120, sw=6), line(13, 156, W - 13, 156, sw=6),
          rect(10, 10, W - 20, H - 32, 60, None),
          hl(80, 30, 400, 14),
          rect(60, 196, W - 120, 430, 40, CLOUD, sw=6, stroke=CONCRETE)]
    for x, y in ((54, 64), (W - 54, 64), (54, H - 70), (W - 54, H - 70)):
        p.append(circle(x, y, 13, CONCRETE, sw=5))
        p.append(line(x - 6, y, x + 6, y, sw=4))
    S["ui/pause_panel"] = doc(W, H, render(p))
    S["ui/slider_track"] = doc(600, 60, render([rect(5, 10, 590, 46, 23, INK, sw=0), rect(5, 5, 590, 46, 23, CONCRETE),
                                                rect(24, 20, 552, 16, 8, INK, sw=0, opacity=0.22)]))
    k, kc, kr = button_base(110, SUN)
    S["ui/slider_knob"] = doc(110, 110, render(k + [line(kc + dx, kc - 14, kc + dx, kc + 14, sw=7, stroke=TANGERINE) for dx in (-14, 0, 14)]))
    for name, col, ico in (("music", GRAPE, lambda c, on: note_icon(c)),
                           ("sound", SKY, lambda c, on: speaker_icon(c - 2 if on else c + 4, on)),
                           ("vibration", TANGERINE, lambda c, on: phone_icon(c, on))):
        for on in (True, False):
            b, c, r = button_base(140, col if on else STEEL)
            extra = [] if on else slash(c, r)
            S[f"ui/toggle_{name}_{'on' if on else 'off'}"] = doc(140, 140, render(b + ico(c, on) + extra))
    # nav buttons
    def btn(name, col, icon, size=140):
        b, c, r = button_base(size, col)
        S[f"ui/{name}"] = doc(size, size, render(b + icon(c, r)))
    btn("btn_home", SKY, lambda c, r: [rpoly([(c - 40, c - 2), (c, c - 38), (c + 40, c - 2), (c + 28, c - 2), (c + 28, c + 32),
                                             (c - 28, c + 32), (c - 28, c - 2)], 6, CLOUD, sw=5),
                                       rect(c - 10, c + 8, 20, 24, 6, SKY, sw=5)])
    btn("btn_selection", GRAPE, lambda c, r: [rect(c + dx - 15, c + dy - 15, 30, 30, 8, CLOUD, sw=5)
                                              for dx in (-19, 19) for dy in (-19, 19)])
    def replay(c, r):
        R = 28; a0, a1 = -20, 215
        p0 = (c + R * math.cos(math.radians(a0)), c + R * math.sin(math.radians(a0)))
        p1 = (c + R * math.cos(math.radians(a1)), c + R * math.sin(math.radians(a1)))
        d = f"M{f(p0[0])} {f(p0[1])} A{R} {R} 0 1 1 {f(p1[0])} {f(p1[1])}"
        ar = math.radians(a1)
        t = (-math.sin(ar), math.cos(ar)); n = (math.cos(ar), math.sin(ar))
        tip = (p1[0] + t[0] * 30, p1[1] + t[1] * 30)
        b1 = (p1[0] + n[0] * 22 - t[0] * 2, p1[1] + n[1] * 22 - t[1] * 2)
        b2 = (p1[0] - n[0] * 22 - t[0] * 2, p1[1] - n[1] * 22 - t[1] * 2)
        return icon_stroke(d, [(c - R, c - R), (c + R, c + R)], 14) + [rpoly([tip, b1, b2], 4, CLOUD, sw=5)]
    btn("btn_replay", TANGERINE, replay)
    arrow = [(-36, -10), (2, -10), (2, -32), (38, 0), (2, 32), (2, 10), (-36, 10)]
    btn("btn_next", LEAF, lambda c, r: [rpoly([(c + x, c + y) for x, y in arrow], 6, CLOUD, sw=5)])
    btn("btn_back", SKY, lambda c, r: [rpoly([(c - x, c + y) for x, y in arrow], 6, CLOUD, sw=5)])
    btn("btn_play", LEAF, lambda c, r: [rpoly([(c - 30, c - 52), (c + 58, c), (c - 30, c + 52)], 14, CLOUD, sw=6)], 240)
    btn("btn_close", TOMATO, lambda c, r: icon_stroke(f"M{c - 24} {c - 24} L{c + 24} {c + 24} M{c + 24} {c - 24} L{c - 24} {c + 24}",
                                                      [(c - 24, c - 24), (c + 24, c + 24)], 18))
    S["ui/white"] = doc(100, 100, '<rect x="0" y="0" width="100" height="100" fill="#FFFFFF"/>')
    S["fx/white_circle"] = doc(100, 100, '<circle cx="50" cy="50" r="50" fill="#FFFFFF"/>')
    # hand hint: pointing up, fingertip near the top-centre
    rot = (-18, 80, 100)
    h = [rect(50, 150, 76, 30, 12, SKY, rot=rot),
         rpoly([(44, 156), (40, 96), (120, 92), (126, 156)], 20, PEACH, rot=rot),
         rect(40, 10, 32, 112, 16, PEACH, rot=rot),
         rect(68, 96, 56, 24, 12, PEACH, rot=rot), rect(70, 118, 56, 24, 12, PEACH, rot=rot),
         rect(70, 140, 50, 22, 11, PEACH, rot=rot),
         rpoly([(46, 150), (18, 116), (28, 102), (72, 132)], 12, PEACH, rot=rot),
         rect(48, 18, 16, 16, 8, CLOUD, sw=0, opacity=0.6, rot=rot)]
    S["ui/hand_hint"] = doc(170, 196, "<g transform=\"translate(10 4)\">" + render(h) + "</g>")
    # the pad of the pointing finger, which hints put on their target
    SPRITE_ANCHORS["ui/hand_hint"] = {"tip": anchor_units(30 + 10, 24 + 4, 170, 196)}
    # where a tool should go: a thick ring that pulses over its target
    S["ui/target_ring"] = doc(150, 150, render([circle(75, 75, 56, None, sw=24, stroke=INK),
                                                circle(75, 75, 56, None, sw=13, stroke=SUN),
                                                path("M36 52 Q48 30 74 25", [(36, 25), (74, 52)], None,
                                                     sw=6, stroke=CLOUD, opacity=0.7)]))
    S["ui/coin_icon"] = coin(80)
    return S


def coin(size):
    c = size / 2; r = c - 7
    els = [circle(c, c + 3, r, "#E8A21E", sw=6), circle(c, c, r, SUN),
           circle(c, c, r * 0.7, None, sw=5, stroke=TANGERINE),
           rpoly(star_pts(c, c, r * 0.45, r * 0.2), 3, TANGERINE, sw=0),
           path(f"M{f(c - r * 0.6)} {f(c - r * 0.35)} Q{f(c - r * 0.4)} {f(c - r * 0.7)} {f(c)} {f(c - r * 0.78)}",
                [(0, 0), (1, 1)], None, sw=max(5, size * 0.06), stroke=CLOUD, opacity=0.7)]
    return doc(size, size, render(els))


def fx_sprites():
    S = {}
    S["fx/star"] = doc(120, 120, render([rpoly(star_pts(60, 64, 54, 25), 8, SUN),
                                         rpoly(star_pts(60, 64, 30, 14), 4, CLOUD, sw=0, opacity=0.45)]))
    S["fx/coin"] = coin(100)
    g = ('<radialGradient id="g" cx="50%" cy="50%" r="50%"><stop offset="0%" stop-color="#FFFFFF" stop-opacity="1"/>'
         '<stop offset="45%" stop-color="#FFFFFF" stop-opacity="0.85"/><stop offset="100%" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    S["fx/particle_dot"] = doc(64, 64, '<circle cx="32" cy="32" r="32" fill="url(#g)"/>', g)
    S["fx/particle_star"] = doc(64, 64, render([rpoly(star_pts(32, 34, 30, 14), 5, CLOUD, sw=0)]))
    S["fx/bubble"] = doc(100, 100, render([circle(50, 50, 44, SKY, sw=5, stroke=SKY, opacity=None),
                                           circle(50, 50, 44, CLOUD, sw=0, opacity=0.65),
                                           path("M24 42 Q28 26 44 22", [(24, 22), (44, 42)], None, sw=8, stroke=CLOUD),
                                           circle(70, 70, 5, CLOUD, sw=0)]))
    S["fx/spark"] = doc(80, 80, render([rpoly([(40, 2), (49, 31), (78, 40), (49, 49), (40, 78), (31, 49), (2, 40), (31, 31)], 4, LAMP, sw=0),
                                        rpoly([(40, 16), (45, 35), (64, 40), (45, 45), (40, 64), (35, 45), (16, 40), (35, 35)], 3, CLOUD, sw=0)]))
    puffs = [(60, 72, 34), (34, 66, 24), (88, 66, 24), (48, 44, 24), (76, 46, 22)]
    sm = [circle(x, y, r, CONCRETE, sw=0) for x, y, r in [(x, y, r + 5) for x, y, r in puffs]]
    sm += [circle(x, y, r, "#F4F6FA", sw=0) for x, y, r in puffs]
    sm += [circle(50, 42, 8, CLOUD, sw=0)]
    S["fx/smoke"] = doc(120, 120, "<g transform=\"translate(0 2)\">" + render(sm) + "</g>")
    return S
