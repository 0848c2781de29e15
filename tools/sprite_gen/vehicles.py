from lib import *

PAD = 10
SHIFT = 56  # room behind the vehicle for the speed lines of the driving look


class Vehicle:
    def __init__(self, key, folder, W, H, color, wheel_r, hub):
        self.key, self.folder, self.W, self.H = key, folder, W, H
        self.color, self.wheel_r, self.hub = color, wheel_r, hub
        self.parts = []   # (name, [El])
        self.wheels = []  # (x, y) in drawing coords
        self.anchors = {}  # name -> (x, y) in drawing coords
        self.sx = SHIFT
        self.sy = 0

    def part(self, name, els):
        # small bits ride along with a bigger part so every loose piece is a good finger target
        if name.endswith("_bumper"):
            self.parts[0][1].extend(els)
            return
        if name.endswith("_chute"):
            self.parts[-1][1].extend(els)
            return
        self.parts.append((name, els))

    def anchor(self, name, x, y):
        """A named point on the body that scenes place things at (a tank cap, a badge)."""
        self.anchors[name] = (x, y)

    def all_els(self):
        return [e for _, els in self.parts for e in els]

    def accents(self, drive):
        out = []
        els = self.all_els()
        for e in els:
            if e.role == "headlight" and drive:
                cx, cy = e.geom["cx"], e.geom["cy"]
                out.append(circle(cx, cy, e.geom["r"] + 12, LAMP, sw=0, opacity=0.55).svg())
                out.append(circle(cx, cy, e.geom["r"], SUN).svg())
                out.append(circle(cx - 3, cy - 3, 4, CLOUD, sw=0).svg())
            if e.role == "beacon" and drive:
                x0, y0, x1, y1 = e.bb
                cx = (x0 + x1) / 2; cy = (y0 + y1) / 2
                for dx, dy in ((-1, -0.6), (1, -0.6), (0, -1)):
                    out.append(line(cx + dx * 22, cy + dy * 16, cx + dx * 34, cy + dy * 26,
                                    sw=6, stroke=TANGERINE).svg())
        if drive:
            yb = self.H * 0.42 + self.sy / 2
            for dy, ln in ((-34, 30), (0, 44), (34, 24)):
                out.append(rect(self.sx - 6 - ln, yb + dy - 6, ln, 12, 6, CLOUD, sw=4).svg())
        return out

    def roles(self, drive):
        if drive:
            return {"window": LAMP, "headlight": SUN, "beacon": TANGERINE, "siren": SKY}
        return {"window": GLASS, "headlight": CREAM, "beacon": "#FFB98A", "siren": "#9CD6FB"}

    def fit(self):
        x0, y0, x1, y1 = bbox(self.all_els(), OUT / 2 + 1)
        if x0 + self.sx < 0 or y0 < 0 or y1 > self.H:
            print("bbox near edge:", self.key, x0, y0, y1, self.H)
        self.W = max(self.W, int(math.ceil(x1 + self.sx + 4)))
        if self.W % 2:
            self.W += 1

    def body(self, drive):
        front = render(self.all_els(), roles=self.roles(drive))
        acc = self.accents(drive)
        # speed lines sit in untranslated space; lights in drawing space
        lights = [a for a in acc if 'height="12"' not in a]
        lines = [a for a in acc if 'height="12"' in a]
        body = f'<g transform="translate({self.sx} {self.sy})">\n{front}\n' + "\n".join(lights) + "\n</g>\n" + "\n".join(lines)
        return doc(self.W, self.H, body)

    def wheel_svg(self):
        r = self.wheel_r
        s = int(2 * r + 2 * OUT + 2)
        c = s / 2
        els = [circle(c, c, r, TYRE)]
        for i in range(10):
            a = math.radians(i * 36)
            els.append(line(c + math.cos(a) * r * 0.74, c + math.sin(a) * r * 0.74,
                            c + math.cos(a) * r * 0.86, c + math.sin(a) * r * 0.86, sw=7, stroke="#5B6275"))
        els.append(circle(c, c, r * 0.56, CONCRETE, sw=5))
        for i in range(5):
            a = math.radians(i * 72 - 90)
            els.append(circle(c + math.cos(a) * r * 0.37, c + math.sin(a) * r * 0.37, max(4, r * 0.08), STEEL, sw=0))
        els.append(circle(c, c, r * 0.22, self.hub, sw=4))
        els.append(circle(c - r * 0.07, c - r * 0.07, r * 0.07, CLOUD, sw=0, opacity=0.6))
        return doc(s, s, render(els))

    def units(self, x, y):
        return {"x": round((x + self.sx - self.W / 2) / 100, 3), "y": round(-(y + self.sy - self.H / 2) / 100, 3)}

    def emit(self, root, wheel_name, manifest_parts, manifest_wheels, single=False, manifest_anchors=None):
        d = self.folder
        self.fit()
        if single:
            write(root, f"{d}/{self.key}.svg", self.body(False))
        else:
            write(root, f"{d}/{self.key}_body_drive.svg", self.body(True))
            write(root, f"{d}/{self.key}_body_park.svg", self.body(False))
        if wheel_name:
            write(root, f"{d}/{wheel_name}.svg", self.wheel_svg())
        pm = {}
        for z, (name, els) in enumerate(self.parts if single != "noparts" else []):
            x0, y0, x1, y1 = bbox([e for e in els if not e.deco] or els, PAD)
            x0 = math.floor(x0); y0 = math.floor(y0); x1 = math.ceil(x1); y1 = math.ceil(y1)
            w, h = x1 - x0, y1 - y0
            g = f'<g transform="translate({-x0} {-y0})">\n'
            write(root, f"{d}/{name}.svg", doc(w, h, g + render(els, roles=self.roles(False)) + "\n</g>"))
            write(root, f"{d}/{name}_outline.svg", doc(w, h, g + render(els, "sil") + "\n</g>"))
            cx = (x0 + x1) / 2 + self.sx; cy = (y0 + y1) / 2 + self.sy
            pm[f"{d}/{name}"] = {"x": round((cx - self.W / 2) / 100, 3), "y": round(-(cy - self.H / 2) / 100, 3),
                                 "z": z, "outline": f"{d}/{name}_outline"}
        if pm:
            manifest_parts[f"{d}/{self.key}"] = pm
        manifest_wheels[f"{d}/{self.key}"] = {
            "sprite": f"{d}/{wheel_name or self.key + '_wheel'}",
            "radius": round((self.wheel_r + OUT / 2) / 100, 3),
            "at": [self.units(x, y) for x, y in self.wheels]}
        if self.anchors and manifest_anchors is not None:
            manifest_anchors[f"{d}/{self.key}"] = {n: self.units(x, y) for n, (x, y) in self.anchors.items()}


def well(x, y, r_in=60, col=SUN):
    """Dark wheel well plus a fender arch over it."""
    w = path(f"M{f(x - r_in)} {f(y)} A{r_in} {r_in} 0 0 1 {f(x + r_in)} {f(y)} Z",
             [(x - r_in, y - r_in), (x + r_in, y)], TYRE)
    ro = r_in + 14
    pts = arcpts(x, y, ro, 180, 360, 14) + list(reversed(arcpts(x, y, r_in, 180, 360, 14)))
    arch = polyline(pts, closed=True, fill=col)
    return [w, arch]


def cab(x0, y_top, x1, y_bot, color, nose=50, glass=True):
    """Chunky cab facing right: flat back, sloped windscreen."""
    els = [rpoly([(x0, y_bot, 10), (x0, y_top, 18), (x1 - nose, y_top, 18), (x1 - 4, y_top + nose + 12, 16),
                  (x1, y_bot, 10)], fill=color)]
    els.append(sh(rect(x0 + 4, y_bot - 24, x1 - x0 - 8, 20, 6)))
    if glass:
        wy0 = y_top + 18; wy1 = y_top + nose + 18
        els.append(rpoly([(x0 + 18, wy0), (x1 - nose - 8, wy0), (x1 - 20, wy1), (x0 + 18, wy1)], 10, GLASS, role="window"))
        els.append(line(x1 - nose - 20, wy0 + 10, x1 - nose - 40, wy1 - 10, sw=7, stroke=CLOUD, deco=True, opacity=0.7))
    els.append(hl(x0 + 16, y_top + 6, x1 - x0 - nose - 30, 8))
    els.append(rect(x0 + 18, y_top + nose + 34, 26, 10, 5, INK, sw=0))  # door handle
    els.append(circle(x1 - 12, y_bot - 40, 12, CREAM, role="headlight", sw=5))
    return els


def make_trucks():
    V = []
    # ---- truck1: dump truck (sun yellow cab, orange tipper) --------------------------
    t = Vehicle("truck1", "trucks", 520, 250, SUN, 52, TANGERINE)
    wy = 192; t.wheels = [(70, wy), (185, wy), (375, wy)]
    t.part("truck1_chassis", [rect(14, 140, 436, 44, 14, STEEL), hl(26, 146, 300, 7)])
    bed = [rpoly([(6, 40), (312, 40), (298, 160), (36, 160)], 16, TANGERINE),
           rect(0, 30, 318, 24, 12, TANGERINE)]
    for x in (90, 160, 230):
        bed.append(sh(rect(x, 62, 16, 86, 8)))
    bed += [hl(12, 35, 280, 7), circle(300, 150, 10, STEEL, sw=5)]
    t.part("truck1_bed", bed)
    t.part("truck1_cab", [rect(292, 18, 16, 70, 8, STEEL)] + cab(318, 40, 450, 178, SUN, 52) +
           [rect(350, 22, 34, 22, 9, "#FFB98A", role="beacon", sw=5)])
    t.part("truck1_fenders", well(70, wy, col=TANGERINE)[:1] + well(185, wy, col=TANGERINE)[:1] +
           well(70, wy, col=TANGERINE)[1:] + well(185, wy, col=TANGERINE)[1:] + well(375, wy))
    t.part("truck1_bumper", [rect(436, 150, 36, 36, 12, STEEL), rect(444, 160, 20, 8, 4, CONCRETE, sw=0)])
    t.anchor("tank", 127, 145)  # behind the cab, so the nozzle leaves the door in sight
    t.anchor("star", 159, 97)  # badge on the bed
    t.anchor("mirror", 448, 73)  # wing mirror beside the windscreen
    V.append((t, "truck1_wheel"))

    # ---- truck2: cement mixer (leaf green, striped drum) ----------------------------
    t = Vehicle("truck2", "trucks", 540, 260, LEAF, 52, SUN)
    wy = 202; t.wheels = [(85, wy), (200, wy), (395, wy)]
    t.part("truck2_chassis", [rect(14, 150, 450, 44, 14, STEEL), hl(26, 156, 300, 7)])
    drum_cx, drum_cy, rx, ry = 165, 95, 150, 74
    drum = [rpoly([(40, 170), (60, 128), (270, 128), (290, 170)], 10, LEAF)]  # cradle
    rot = (-10, drum_cx, drum_cy)
    drum.append(ellipse(drum_cx, drum_cy, rx, ry, CREAM, rot=rot))
    for xa in (-95, -25, 45):
        xb = xa + 36
        top = [(drum_cx + x, drum_cy - ry * math.sqrt(max(0, 1 - (x / rx) ** 2)) + 5)
               for x in [xa + (xb - xa) * i / 6 for i in range(7)]]
        bot = [(drum_cx + x, drum_cy + ry * math.sqrt(max(0, 1 - (x / rx) ** 2)) - 5)
               for x in [xb - (xb - xa) * i / 6 for i in range(7)]]
        # lean the band so it reads as a spiral
        pts = [(x + (y - drum_cy) * -0.35, y) for x, y in top + bot]
        drum.append(polyline(pts, closed=True, fill=LEAF, sw=0, rot=rot))
    drum.append(ellipse(drum_cx, drum_cy, rx, ry, None, rot=rot))
    drum.append(ellipse(drum_cx - rx + 8, drum_cy, 16, 40, STEEL, rot=rot, sw=5))
    drum.append(El("ellipse", {"cx": drum_cx + 10, "cy": drum_cy - 44, "rx": 80, "ry": 9}, (95, 42, 255, 60),
                   CLOUD, sw=0, deco=True, opacity=0.45, rot=rot))
    t.part("truck2_drum", drum)
    t.part("truck2_chute", [rpoly([(2, 110), (30, 96), (48, 150), (26, 160)], 8, SUN)])
    t.part("truck2_cab", cab(322, 46, 470, 188, LEAF, 54) + [rect(355, 28, 34, 22, 9, "#FFB98A", role="beacon", sw=5)])
    t.part("truck2_fenders", well(85, wy, col=LEAF)[:1] + well(200, wy, col=LEAF)[:1] + well(85, wy, col=LEAF)[1:] +
           well(200, wy, col=LEAF)[1:] + well(395, wy, col=LEAF))
    t.part("truck2_bumper", [rect(456, 160, 36, 36, 12, STEEL), rect(464, 170, 20, 8, 4, CONCRETE, sw=0)])
    t.anchor("tank", 294, 163)
    V.append((t, "truck2_wheel"))

    # ---- truck3: crane truck (sky blue, yellow boom) ---------------------------------
    t = Vehicle("truck3", "trucks", 540, 280, SKY, 52, SUN)
    wy = 222; t.wheels = [(80, wy), (195, wy), (390, wy)]
    t.part("truck3_chassis", [rect(14, 170, 450, 44, 14, STEEL), hl(26, 176, 300, 7)])
    t.part("truck3_turret", [rpoly([(60, 172), (70, 118), (250, 118), (262, 172)], 14, SKY),
                             rect(176, 80, 70, 48, 14, SKY),
                             rect(190, 90, 42, 26, 8, GLASS, role="window", sw=5),
                             sh(rect(66, 150, 190, 18, 6)), circle(112, 134, 20, STEEL, sw=5)])
    bx0, by0, bx1, by1 = 112, 134, 288, 30
    ang = math.degrees(math.atan2(by1 - by0, bx1 - bx0)); L = math.hypot(bx1 - bx0, by1 - by0)
    rot = (ang, bx0, by0)
    boom = [rect(bx0 - 22, by0 - 20, L + 44, 40, 20, SUN, rot=rot)]
    for i in range(4):
        x = bx0 + 34 + i * 48
        boom.append(polyline([(x, by0 - 8), (x + 34, by0 - 8), (x + 17, by0 + 9)], closed=True,
                             fill="#E0A21C", sw=0, rot=rot, deco=True))
    boom.append(circle(bx0, by0, 10, STEEL, sw=5))
    boom += [line(bx1, by1, bx1, 96, sw=5),
             path(f"M{bx1} 96 L{bx1} 116 Q{bx1} 132 {bx1 - 14} 130 Q{bx1 - 24} 128 {bx1 - 22} 118",
                  [(bx1 - 24, 96), (bx1 + 6, 132)], None, sw=0),
             path(f"M{bx1} 96 L{bx1} 116 Q{bx1} 132 {bx1 - 14} 130 Q{bx1 - 24} 128 {bx1 - 22} 118",
                  [(bx1 - 27, 96), (bx1 + 5, 135)], None, sw=10, stroke=TOMATO),
             rect(bx1 - 12, 86, 24, 16, 6, TOMATO, sw=5),
             circle(bx1, by1, 12, STEEL, sw=5)]
    t.part("truck3_boom", boom)
    t.part("truck3_cab", cab(318, 70, 468, 208, SKY, 54) + [rect(350, 52, 34, 22, 9, "#FFB98A", role="beacon", sw=5)])
    t.part("truck3_fenders", well(80, wy, col=SKY)[:1] + well(195, wy, col=SKY)[:1] + well(80, wy, col=SKY)[1:] +
           well(195, wy, col=SKY)[1:] + well(390, wy, col=SKY))
    t.part("truck3_bumper", [rect(454, 180, 36, 36, 12, STEEL), rect(462, 190, 20, 8, 4, CONCRETE, sw=0)])
    t.anchor("tank", 291, 183)
    V.append((t, "truck3_wheel"))

    # ---- truck4: tow truck (grape, yellow hook arm) -------------------------------
    t = Vehicle("truck4", "trucks", 520, 262, GRAPE, 52, SUN); t.sy = 12
    wy = 192; t.wheels = [(90, wy), (360, wy)]
    t.part("truck4_chassis", [rect(14, 140, 436, 44, 14, STEEL), hl(26, 146, 300, 7)])
    t.part("truck4_deck", [rpoly([(10, 150), (10, 104), (250, 104), (250, 150)], 12, GRAPE),
                           rect(4, 92, 252, 20, 10, SUN), sh(rect(14, 128, 232, 18, 6)),
                           rect(30, 116, 60, 22, 8, CONCRETE, sw=5), rect(110, 116, 60, 22, 8, CONCRETE, sw=5)])
    ax0, ay0, ax1, ay1 = 215, 92, 60, 26
    ang = math.degrees(math.atan2(ay1 - ay0, ax1 - ax0)); L = math.hypot(ax1 - ax0, ay1 - ay0)
    arm = [rect(ax0 - 20, ay0 - 17, L + 40, 34, 17, SUN, rot=(ang, ax0, ay0)),
           circle(ax0, ay0, 10, STEEL, sw=5), circle(ax1, ay1, 11, STEEL, sw=5),
           line(ax1, ay1, ax1, 86, sw=5),
           path(f"M{ax1} 86 L{ax1} 104 Q{ax1} 120 {ax1 + 14} 118 Q{ax1 + 24} 116 {ax1 + 22} 106",
                [(ax1 - 5, 86), (ax1 + 27, 123)], None, sw=10, stroke=TOMATO),
           rect(ax1 - 12, 76, 24, 16, 6, TOMATO, sw=5)]
    t.part("truck4_arm", arm)
    t.part("truck4_cab", cab(254, 30, 450, 178, GRAPE, 56) +
           [rect(282, 12, 90, 22, 10, "#FFB98A", role="beacon", sw=5), line(296, 23, 358, 23, sw=5, stroke=CLOUD, deco=True, opacity=0.6)])
    t.part("truck4_fenders", well(90, wy, col=GRAPE) + well(360, wy, col=GRAPE))
    t.part("truck4_bumper", [rect(436, 150, 36, 36, 12, STEEL), rect(444, 160, 20, 8, 4, CONCRETE, sw=0)])
    t.anchor("tank", 226, 152)
    V.append((t, "truck4_wheel"))

    # ---- truck5: wheel loader (tangerine, big wheels, steel bucket) --------------
    t = Vehicle("truck5", "trucks", 580, 290, TANGERINE, 64, SUN); t.sy = 20
    wy = 198; t.wheels = [(110, wy), (330, wy)]
    t.part("truck5_engine", [rect(130, 24, 18, 60, 8, STEEL),
                             rpoly([(10, 176, 14), (14, 100, 22), (220, 100, 12), (230, 176, 12)], fill=TANGERINE),
                             sh(rect(16, 150, 208, 22, 6)), hl(26, 106, 170, 8),
                             rect(36, 118, 70, 10, 5, INK, sw=0, opacity=0.55), rect(36, 134, 70, 10, 5, INK, sw=0, opacity=0.55),
                             rect(0, 130, 20, 44, 8, TOMATO, sw=5)])
    t.part("truck5_cab", [rect(200, 18, 150, 22, 11, TANGERINE),
                          rpoly([(214, 180), (214, 34), (330, 34), (344, 180)], 14, TANGERINE),
                          rpoly([(230, 50), (314, 50), (324, 116), (230, 116)], 10, GLASS, role="window"),
                          line(298, 60, 276, 106, sw=7, stroke=CLOUD, deco=True, opacity=0.7),
                          sh(rect(218, 152, 122, 24, 6)), rect(234, 130, 26, 10, 5, INK, sw=0),
                          rect(250, 4, 34, 22, 9, "#FFB98A", role="beacon", sw=5),
                          circle(344, 30, 11, CREAM, role="headlight", sw=5)])
    t.part("truck5_fenders", well(110, wy, 72, TANGERINE) + well(330, wy, 72, TANGERINE))
    arm_a = (300, 96); arm_b = (424, 150)
    ang = math.degrees(math.atan2(arm_b[1] - arm_a[1], arm_b[0] - arm_a[0])); L = math.hypot(arm_b[0] - arm_a[0], arm_b[1] - arm_a[1])
    t.part("truck5_arm", [rect(arm_a[0] - 18, arm_a[1] - 18, L + 36, 36, 18, SUN, rot=(ang, *arm_a)),
                          circle(*arm_a, 10, STEEL, sw=5), circle(*arm_b, 10, STEEL, sw=5)])
    t.part("truck5_bucket", [polyline([(490, 230), (508, 236), (490, 242)], closed=True, fill=CONCRETE, sw=5),
                             polyline([(478, 222), (494, 226), (482, 236)], closed=True, fill=CONCRETE, sw=5),
                             rpoly([(402, 132, 12), (440, 126, 10), (496, 224, 6), (496, 248, 8), (414, 248, 16),
                                    (400, 234, 10)], fill=STEEL),
                             hl(412, 140, 12, 90), rect(420, 236, 72, 8, 4, CONCRETE, sw=0)])
    t.anchor("tank", 220, 130)  # on the engine cover
    V.append((t, "truck5_wheel"))

    # ---- truck6: fire truck (tomato, white ladder) --------------------------------
    t = Vehicle("truck6", "trucks", 540, 250, TOMATO, 52, CLOUD)
    wy = 192; t.wheels = [(85, wy), (200, wy), (400, wy)]
    t.part("truck6_chassis", [rect(14, 140, 460, 44, 14, STEEL), hl(26, 146, 300, 7)])
    box = [rpoly([(6, 164), (6, 66), (338, 66), (338, 164)], 14, TOMATO),
           rect(6, 122, 332, 18, 0, CLOUD, sw=0)]
    for x in (24, 110, 196):
        box.append(rect(x, 78, 72, 40, 10, CREAM, sw=5))
        box.append(rect(x + 10, 88, 52, 6, 3, INK, sw=0, opacity=0.25))
        box.append(rect(x + 10, 100, 52, 6, 3, INK, sw=0, opacity=0.25))
    box.append(rect(280, 80, 40, 30, 8, STEEL, sw=5))
    box.append(line(6, 122, 338, 122, sw=4)); box.append(line(6, 140, 338, 140, sw=4))
    t.part("truck6_box", box)
    lad = [rect(20, 34, 360, 16, 8, CONCRETE), rect(20, 58, 360, 16, 8, CONCRETE)]
    for x in range(44, 380, 40):
        lad.insert(0, line(x, 42, x, 66, sw=8, stroke=INK))
        lad.append(line(x, 48, x, 60, sw=6, stroke=CLOUD))
    lad += [rect(300, 30, 30, 48, 10, STEEL)]
    t.part("truck6_ladder", lad)
    t.part("truck6_cab", cab(338, 40, 478, 178, TOMATO, 54) +
           [rect(356, 22, 30, 22, 9, "#9CD6FB", role="siren", sw=5), rect(394, 22, 30, 22, 9, "#FFB98A", role="beacon", sw=5),
            rect(344, 132, 128, 14, 0, CLOUD, sw=0)])
    t.part("truck6_fenders", well(85, wy, col=TOMATO)[:1] + well(200, wy, col=TOMATO)[:1] + well(85, wy, col=TOMATO)[1:] +
           well(200, wy, col=TOMATO)[1:] + well(400, wy, col=TOMATO))
    t.part("truck6_bumper", [rect(462, 150, 38, 36, 12, CONCRETE), rect(470, 160, 22, 8, 4, CLOUD, sw=0)])
    t.anchor("tank", 141, 145)  # behind the cab, clear of the door
    V.append((t, "truck6_wheel"))
    return V
